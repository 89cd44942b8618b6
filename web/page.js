// The page's glue: checks that the browser can run the program, then starts it with what the
// page's address asks for (?at=CS or ?bench=CS, see README.md). Everything else is the
// program's.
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
  createCorvalis({
    arguments: hook ? [`--${hook}=${query.get(hook)}`] : [],
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onAbort: (what) => say('The show stopped on an error: ' + what),
  }).then((program) => {
    window.corvalis = program;
  }, (error) => say('The show cannot start: ' + error));
})();
