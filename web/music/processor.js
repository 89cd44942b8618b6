// The music player as an AudioWorkletProcessor ('corvalis-music'): what sdlmusicplayer is on
// the desktop, on the audio thread. libopenmpt, built to wasm with the desktop player's song code
// (player.cpp), renders the song one render quantum at a time at the AudioContext's sample rate;
// the page and the player exchange the desktop's records through the node's MessagePort
// (messages.js). Give the node no inputs and one stereo output:
//   new AudioWorkletNode(context, 'corvalis-music', {numberOfInputs: 0, outputChannelCount: [2]})
import createMusicModule from './openmpt-player.js';
import {
    commandPauseResume, commandSeek, commandSongLoading, commandSongPlays, commandSongStopped, commandStop,
    receive, report, seekHeardText, sendCaptured,
} from './messages.js';

class MusicProcessor extends AudioWorkletProcessor {
    constructor() {
        super();
        this.wasm = null;
        this.gone = false;          // reported 2: answers nothing, sounds nothing, says nothing
        this.hasSong = false;       // the page's song came (the player has one, as its command line)
        this.loaded = false;
        this.paused = false;
        this.rendered = 0;          // frames of the song played since its load
        this.startUnheard = false;  // the song's first quantum is still to be reported
        this.seekUnheard = -1;      // the moment of the last seek, until its new place is reported
        this.recording = null;      // the capture under way
        let waiting = [];           // messages that came before the wasm was ready
        this.port.onmessage = (event) => {
            if (waiting) waiting.push(event.data);
            else receive(this, event.data);
        };
        createMusicModule().then((wasm) => {
            this.wasm = wasm;
            const early = waiting;
            waiting = null;
            for (const message of early) receive(this, message);
        }, (error) => {
            this.fail(`the music player cannot start: ${error}`);
            const early = waiting;
            waiting = null;
            for (const message of early) receive(this, message);  // answered by no one now
        });
    }

    // Reports 1, then loads the song with the desktop player's checks and plays it at once;
    // a song it cannot load is reported 2 with the reason, and the player is gone.
    load(name, bytes) {
        if (this.hasSong) return;
        this.hasSong = true;
        report(this.port, commandSongLoading);
        const wasm = this.wasm;
        let namePtr = 0;
        let data = 0;
        try {
            const nameSize = wasm.lengthBytesUTF8(name) + 1;
            namePtr = wasm._malloc(nameSize);
            wasm.stringToUTF8(name, namePtr, nameSize);
            if (bytes) {
                data = wasm._malloc(Math.max(bytes.byteLength, 1));
                wasm.HEAPU8.set(new Uint8Array(bytes), data);
            }
            this.loaded = Boolean(wasm._musicLoad(data, bytes ? bytes.byteLength : 0, namePtr));
            wasm._free(data);
            wasm._free(namePtr);
        } catch (error) {
            this.fail(`the player broke down loading the song ${name}: ${error}`);
            return;
        }
        if (!this.loaded) {
            this.fail(wasm.UTF8ToString(wasm._musicError()));
            return;
        }
        this.startUnheard = true;
    }

    // One record at the player's port, answered through respond (messages.js) once done, so
    // that the answer means the sound has stopped, paused, gone on or moved.
    command(command, seekMs, respond) {
        if (command === commandStop) {
            this.unload();
            respond.unchanged();
            this.leave('');
        } else if (command === commandPauseResume && this.loaded) {
            this.paused = !this.paused;
            respond.unchanged();
        } else if (command === commandSeek && this.loaded && seekMs >= 0) {
            let songMs;
            try {
                songMs = this.wasm._musicSeek(seekMs);
            } catch (error) {
                this.fail(`the player broke down seeking: ${error}`);
                return;
            }
            this.seekUnheard = seekMs;  // a seek whose sound was not heard yet never will be
            respond.seekReached(seekMs, songMs);
        } else {
            respond.unchanged();
        }
    }

    // Test hook: the next frames the song plays, as written to the output.
    capture(frames) {
        if (!(frames > 0)) return;
        this.recording = { from: -1, filled: 0, paused: 0, left: new Float32Array(frames), right: new Float32Array(frames) };
    }

    // Lets the song go; the output falls silent.
    unload() {
        if (this.loaded) this.wasm._musicUnload();
        this.loaded = this.paused = false;
    }

    // Reports 2 with the text and is gone.
    leave(text) {
        this.gone = true;
        this.recording = null;
        report(this.port, commandSongStopped, text);
    }

    // The player broke down or cannot play: says why, and is gone.
    fail(reason) {
        try {
            this.unload();
        } catch {
            this.loaded = false;  // a wasm that broke down stays broken
        }
        this.leave(reason);
    }

    // One render quantum: the song's next frames into the stereo output, silence while paused or
    // before the song; the first quantum of the song and of a seek's new place are reported,
    // placed at the quantum's start on the context's clock. Gone, the processor stops for good.
    process(inputs, outputs) {
        if (this.gone) return false;
        const left = outputs[0][0];
        const right = outputs[0][1];
        if (!left || !this.loaded) return true;  // the outputs come silent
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
            left.fill(0);
            if (right) right.fill(0);
            this.fail(`the player broke down: ${error}`);
            return false;
        }
        if (this.startUnheard) {
            report(this.port, commandSongPlays, '', currentTime);
            this.startUnheard = false;
        }
        if (this.seekUnheard >= 0) {
            report(this.port, commandSongPlays, seekHeardText(this.seekUnheard), currentTime);
            this.seekUnheard = -1;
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
        sendCaptured(this.port, r.from, r.paused, r.left, r.right);
    }
}

registerProcessor('corvalis-music', MusicProcessor);
