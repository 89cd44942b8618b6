// The music player as an AudioWorkletProcessor ('corvalis-music'): libopenmpt, built to wasm
// with the desktop player's song code (player.cpp), renders the song on the audio thread, one
// render quantum at a time, at the AudioContext's sample rate. The page drives it through the
// node's MessagePort (messages.js). Give the node no inputs and one stereo output:
//   new AudioWorkletNode(context, 'corvalis-music', {numberOfInputs: 0, outputChannelCount: [2]})
import createMusicModule from './openmpt-player.js';
import { receive, tell } from './messages.js';

class MusicProcessor extends AudioWorkletProcessor {
    constructor() {
        super();
        this.wasm = null;
        this.waiting = [];          // messages that came before the wasm was ready
        this.broken = null;         // why the wasm never started
        this.loaded = false;
        this.playing = false;       // play was asked and no stop since
        this.paused = false;
        this.rendered = 0;          // frames of the song played since its load
        this.announce = undefined;  // the next rendered quantum is reported: null the start, or a seek's ms
        this.recording = null;      // the capture under way
        this.port.onmessage = (event) => {
            if (this.wasm) receive(this, event.data);
            else if (this.broken) this.fail(this.broken);
            else this.waiting.push(event.data);
        };
        createMusicModule().then((wasm) => {
            this.wasm = wasm;
            for (const message of this.waiting) receive(this, message);
            this.waiting = null;
        }, (error) => {
            this.broken = `the music player cannot start: ${error}`;
            this.fail(this.broken);
        });
    }

    // Loads the song from its bytes, with the desktop player's checks: 'loaded' or 'failed'.
    load(name, bytes) {
        this.unload();
        const wasm = this.wasm;
        const size = bytes ? bytes.byteLength : 0;
        const nameSize = wasm.lengthBytesUTF8(name) + 1;
        const namePtr = wasm._malloc(nameSize);
        const data = bytes ? wasm._malloc(Math.max(size, 1)) : 0;
        try {
            wasm.stringToUTF8(name, namePtr, nameSize);
            if (bytes) wasm.HEAPU8.set(new Uint8Array(bytes), data);
            if (!wasm._musicLoad(data, size, namePtr)) {
                this.fail(wasm.UTF8ToString(wasm._musicError()));
                return;
            }
        } catch (error) {
            this.fail(`the player broke down loading the song ${name}: ${error}`);
            return;
        } finally {
            wasm._free(data);
            wasm._free(namePtr);
        }
        this.loaded = true;
        this.rendered = 0;
        this.announce = null;
        tell(this.port, { type: 'loaded', name, duration: wasm._musicDuration() });
    }

    play() {
        if (this.loaded) this.playing = true;
    }

    // A paused song keeps its place and the output plays silence.
    pause() {
        if (this.playing) this.paused = true;
    }

    resume() {
        this.paused = false;
    }

    // Goes to the song's position for the show's moment at once (paused or not), answers where
    // it went, and reports the new place's first rendered quantum.
    seek(ms) {
        if (!this.loaded || !(ms >= 0)) return;
        let songMs;
        try {
            songMs = this.wasm._musicSeek(Math.floor(ms));
        } catch (error) {
            this.fail(`the player broke down seeking: ${error}`);
            return;
        }
        this.announce = Math.floor(ms);
        tell(this.port, { type: 'at', ms: Math.floor(ms), songMs, rendered: this.rendered });
    }

    stop() {
        this.unload();
        tell(this.port, { type: 'stopped' });
    }

    // Test hook: the next frames the song plays, as written to the output.
    capture(frames) {
        if (!(frames > 0)) return;
        this.recording = { from: -1, filled: 0, paused: 0, left: new Float32Array(frames), right: new Float32Array(frames) };
    }

    // Lets the song go; the output falls silent.
    unload() {
        if (this.loaded) this.wasm._musicUnload();
        this.loaded = this.playing = this.paused = false;
        this.announce = undefined;
    }

    // The song is gone for good: says why.
    fail(reason) {
        try {
            if (this.wasm) this.unload();
        } catch {
            this.loaded = this.playing = false;  // a wasm that broke down stays broken
        }
        tell(this.port, { type: 'failed', reason });
    }

    // One render quantum: the song's next frames into the stereo output, or silence when no
    // song plays; the first quantum of the start or of a seek is reported with its time.
    process(inputs, outputs) {
        const left = outputs[0][0];
        const right = outputs[0][1];
        if (!left || !this.playing) return true;  // the outputs come silent
        if (this.paused) {
            if (this.recording) this.recording.paused += left.length;
            return true;
        }
        const frames = left.length;
        try {
            const at = this.wasm._musicRender(sampleRate, frames) >> 2;
            const stereo = this.wasm.HEAPF32;
            for (let i = 0; i < frames; ++i) {
                left[i] = stereo[at + 2 * i];
                if (right) right[i] = stereo[at + 2 * i + 1];
            }
        } catch (error) {
            this.fail(`the player broke down: ${error}`);
            return true;
        }
        if (this.announce !== undefined) {
            tell(this.port, { type: 'playing', ms: this.announce, frame: currentFrame, time: currentTime });
            this.announce = undefined;
        }
        if (this.recording) this.record(left, right || left);
        this.rendered += frames;
        return true;
    }

    // Copies the quantum into the capture under way; sends it once full.
    record(left, right) {
        const r = this.recording;
        if (r.from < 0) r.from = this.rendered;
        const n = Math.min(left.length, r.left.length - r.filled);
        r.left.set(left.subarray(0, n), r.filled);
        r.right.set(right.subarray(0, n), r.filled);
        r.filled += n;
        if (r.filled < r.left.length) return;
        this.recording = null;
        tell(this.port, { type: 'captured', from: r.from, paused: r.paused, left: r.left, right: r.right }, [r.left.buffer, r.right.buffer]);
    }
}

registerProcessor('corvalis-music', MusicProcessor);
