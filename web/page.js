// The page's glue: checks that the browser can run the program and its music, then starts them
// with what the page's address asks for (?at=CS, ?bench=CS, ?silent, ?audio-offset=MS; see
// README.md). Everything else is the program's and the music link's (music-link.js).
(function () {
  'use strict';
  const canvas = document.getElementById('canvas');
  const message = document.getElementById('message');

  // One line in place of the canvas.
  function say(line) {
    canvas.hidden = true;
    message.textContent = line;
    message.hidden = false;
    document.body.dataset.state = 'message';
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('This browser cannot play the show: it offers no WebAssembly here (it may be turned off).');
    return;
  }
  if (typeof createCorvalis !== 'function') {
    say('The show cannot start: its program (corvalis.js) did not load.');
    return;
  }
  const query = new URLSearchParams(location.search);
  const hook = ['at', 'bench'].find((name) => query.has(name));
  if (hook) document.body.classList.add('fixed');
  const args = hook ? [`--${hook}=${query.get(hook)}`] : [];
  // The music: none for the test hooks or with ?silent; otherwise the player is made and given
  // the song as soon as the title shows, so that a click only has to start it.
  const silent = hook || query.has('silent');
  if (silent) {
    if (!hook) args.push('--silent');
  } else if (!window.corvalisMusic || !window.corvalisMusic.supported()) {
    say('This browser cannot play the music: it offers no AudioWorklet here. ');
    const link = document.createElement('a');
    link.href = '?silent';
    link.textContent = 'Play the show without its music.';
    message.appendChild(link);
    document.body.dataset.music = 'failed';
    return;
  } else {
    // Once the title is up: the player's making and the song's fetch would otherwise hold back the
    // first frame, and a click is not likely before it anyway.
    window.addEventListener('corvalis-first-frame', () => window.corvalisMusic.prepare(), { once: true });
  }
  if (query.has('audio-offset')) args.push(`--audio-offset=${query.get('audio-offset')}`);
  createCorvalis({
    arguments: args,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onAbort: (what) => say('The show stopped on an error: ' + what),
  }).then((program) => {
    window.corvalis = program;
  }, (error) => say('The show cannot start: ' + error));
})();
