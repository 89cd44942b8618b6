// The music link's page side: the AudioContext with its worklet player (music/processor.js),
// the song, the records between the show and the player, and the audio clock the show reads.
//
// The player is made as soon as the page loads, and given the song, so that a click or a key
// (browsers start sound only after one) only has to let the AudioContext run. Records travel on
// the worklet node's port, each with a MessagePort of its own for the answer, as each record
// has a connection of its own on the desktop: the show's commands go to the player
// ("musicplayerport"), the player's reports come to the show ("demoport").
(function () {
  'use strict';
  const songPath = 'msx/qsm_insomnia.xm';
  const recordSize = 1048;
  const answerWaitMs = 500;  // as the desktop's answerWaitMs

  const link = {
    context: null,
    node: null,
    program: null,     // the show, once it asks for the music (attach)
    waiting: [],       // reports that came before it did
    gone: false,       // the player reported 2: nothing more goes to it
    lastHeardMs: -1,   // the audio clock never goes back
    songAsked: null,   // the song's fetch, started with the page
    songHeardMs: -1,   // the audio clock when the song's first sample was heard
    gestureAt: -1,     // the page's clock at the click or key that started the music
    songHeardAt: -1,   // the page's clock when the song's first sample was heard
    songLine: false,   // the page said why it could not get the song: that line stays
    onCaptured: null,  // tests: what the player's capture hook sends back
  };
  window.corvalisMusic = link;

  // One line under the canvas, over the black bar: never in the show's frame.
  function say(line) {
    const status = document.getElementById('music');
    if (!status) return;
    status.textContent = line;
    status.hidden = !line;
    document.body.classList.toggle('music-line', Boolean(line));
  }

  // The song's time as it is heard now, in milliseconds of the AudioContext's clock: the
  // output timestamp (what the device plays now, and when), carried on to this moment by the
  // page's clock. −1 while the context does not run.
  link.heardNowMs = function () {
    const context = link.context;
    if (!context || context.state !== 'running') return -1;
    let ms;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0) {
      ms = stamp.contextTime * 1000 + (performance.now() - stamp.performanceTime);
    } else {
      ms = (context.currentTime - (context.outputLatency || context.baseLatency || 0)) * 1000;
    }
    if (ms < link.lastHeardMs) ms = link.lastHeardMs;
    link.lastHeardMs = ms;
    return ms;
  };

  // Whether this browser can play the music at all.
  link.supported = function () {
    return typeof AudioContext === 'function' && typeof AudioWorkletNode === 'function';
  };

  // Makes the player and hands it the song (the player's command line); the context stays
  // suspended until a click or a key lets it run.
  link.prepare = function () {
    link.songAsked = fetch(songPath).then(async (response) => {
      if (!response.ok) throw new Error(`the server answered ${response.status} ${response.statusText}`);
      return response.arrayBuffer();
    });
    const context = new AudioContext({ latencyHint: 'interactive' });
    link.context = context;
    return context.audioWorklet.addModule('music/processor.js').then(() => {
      const node = new AudioWorkletNode(context, 'corvalis-music', { numberOfInputs: 0, outputChannelCount: [2] });
      node.connect(context.destination);
      node.port.onmessage = (event) => receive(event.data);
      node.onprocessorerror = () => breakDown('the music player stopped on an error');
      link.node = node;
      return link.songAsked.then((bytes) => {
        node.port.postMessage({ song: { name: songPath, bytes } }, [bytes]);
      }, (error) => {
        say(`The song ${songPath} cannot be loaded: ${error.message}. The show waits on its title.`);
        link.songLine = true;
        node.port.postMessage({ song: { name: songPath, bytes: null } });
      });
    }).then(askForAGesture, (error) => breakDown(`the music player cannot start: ${error.message || error}`));
  };

  // Until the context runs, one line asks for the click or key that lets it.
  function askForAGesture() {
    if (link.context.state === 'running' || link.gone) return;
    say('Click or press a key to start the show with its music.');
    const start = () => {
      link.gestureAt = performance.now();
      link.context.resume().then(() => {
        if (!link.gone) say('');
      });
      window.removeEventListener('pointerdown', start, true);
      window.removeEventListener('keydown', start, true);
    };
    window.addEventListener('pointerdown', start, true);
    window.addEventListener('keydown', start, true);
  }

  // The player broke down outside the records (its module, its node): the show is told as the
  // player would tell it, with report 2.
  function breakDown(reason) {
    if (link.gone) return;
    const record = new ArrayBuffer(recordSize);
    const view = new DataView(record);
    view.setUint8(8, 5);
    view.setUint16(18, recordSize, true);
    view.setInt32(20, 2, true);
    new Uint8Array(record, 24, 1023).set(new TextEncoder().encode(reason).subarray(0, 1023));
    receive({ record });
  }

  // A message from the worklet: a report (a record with a port for its answer), or a test
  // hook's data.
  function receive(data) {
    if (data && data.captured && link.onCaptured) link.onCaptured(data.captured);
    if (!data || !(data.record instanceof ArrayBuffer)) return;
    if (!link.program) {
      link.waiting.push(data);
      return;
    }
    const bytes = new Uint8Array(data.record);
    if (bytes.length !== recordSize) return;
    const view = new DataView(data.record);
    // The song's start as heard, for the tests that follow the clock.
    if (view.getInt32(20, true) === 0 && bytes[24] === 0 && typeof data.heard === 'number') {
      link.songHeardMs = data.heard * 1000;
      link.songHeardAt = performance.now() + (link.songHeardMs - link.heardNowMs());
    }
    if (view.getInt32(20, true) === 2) {
      link.gone = true;
      const reason = new TextDecoder().decode(bytes.subarray(24, 24 + Math.max(0, bytes.indexOf(0, 24) - 24)));
      if (reason && !link.songLine) say(`The music stopped: ${reason}. The show waits on its title.`);
    }
    const program = link.program;
    const at = program._malloc(recordSize);
    try {
      program.HEAPU8.set(bytes, at);
      program._corvalisTakeReport(at, typeof data.heard === 'number' ? data.heard * 1000 : -1);
      const answer = program.HEAPU8.slice(at, at + recordSize).buffer;
      if (data.reply) data.reply.postMessage({ record: answer }, [answer]);
    } finally {
      program._free(at);
      if (data.reply) data.reply.close();
    }
  }

  // The show asks for its music: the reports that came before are taken now.
  link.attach = function (program) {
    link.program = program;
    for (const data of link.waiting.splice(0)) receive(data);
  };

  // A command to the player: its answer, or none within answerWaitMs (or no player), reaches
  // the show as corvalisPlayerAnswered.
  link.send = function (record) {
    const program = link.program;
    let done = false;
    const answered = (answer) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      if (!answer || answer.byteLength !== recordSize) {
        program._corvalisPlayerAnswered(0);
        return;
      }
      const at = program._malloc(recordSize);
      program.HEAPU8.set(new Uint8Array(answer), at);
      program._corvalisPlayerAnswered(at);
      program._free(at);
    };
    const timer = setTimeout(() => answered(null), answerWaitMs);
    if (!link.node || link.gone) {
      setTimeout(() => answered(null), 0);  // no player to take it, as a port that is not there
      return;
    }
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => {
      answered(event.data && event.data.record);
      channel.port1.close();
    };
    link.node.port.postMessage({ record, reply: channel.port2 }, [record, channel.port2]);
  };

  // The way out: the player is told to stop (its answer and report are no longer awaited), and
  // the context lets the device go.
  link.stop = function () {
    if (link.node && !link.gone) {
      const record = new ArrayBuffer(recordSize);
      const view = new DataView(record);
      view.setUint8(8, 5);
      view.setUint16(18, recordSize, true);
      view.setInt32(20, 2, true);
      const channel = new MessageChannel();
      link.node.port.postMessage({ record, reply: channel.port2 }, [record, channel.port2]);
    }
    link.gone = true;
    say('');
    if (link.context) setTimeout(() => link.context.close(), 200);
  };
})();
