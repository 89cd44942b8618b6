// Prepended to the emscripten module (--pre-js): what its runtime uses and the
// AudioWorkletGlobalScope lacks, inside the module only. A clock: libopenmpt seeds its
// generator from it. Random bytes: libopenmpt's random device asks for some at load; they only
// seed the generator for the player's random effects, which the song does not use, so
// Math.random serves where crypto is missing.
var performance = globalThis.performance || { now: () => Date.now() };
var crypto = globalThis.crypto || {
    getRandomValues: (array) => {
        for (let i = 0; i < array.length; ++i) array[i] = Math.floor(Math.random() * 256);
        return array;
    },
};
