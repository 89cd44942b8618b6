// The music worklet in a page of its own, for the tests and the benchmark to drive through
// window.music as the page would: an AudioContext at the asked rate, the worklet's node on its
// output, records sent to it each with a reply port of its own, and every report it sends kept
// in order (and sent back, as an answer would be). The records are built and read here from the
// table in docs/protocol.md, not with the worklet's own code, so that each checks the other.
const recordSize = 1048;
const textAt = 24;
const textSize = 1024;

const reports = [];    // {command, text, heard, keys, header, arrived}
const captures = [];
const waiters = [];
let context = null;
let node = null;
let analyser = null;  // hears the node's output, beside the destination

function arrived(list, item) {
    list.push(item);
    for (const w of waiters.splice(0)) w();
}

// Waits until test() finds something, or rejects after timeoutMs saying what.
async function until(test, timeoutMs, what) {
    const end = performance.now() + timeoutMs;
    for (;;) {
        const found = test();
        if (found !== undefined) return found;
        const left = end - performance.now();
        if (left <= 0) throw new Error(`${what} within ${timeoutMs} ms; the reports were ${JSON.stringify(reports.map((r) => [r.command, r.text]))}`);
        await new Promise((resolve) => {
            waiters.push(resolve);
            setTimeout(resolve, left);
        });
    }
}

// The text area's ASCII up to its NUL.
function textOf(buffer) {
    const bytes = new Uint8Array(buffer, textAt, textSize);
    const end = bytes.indexOf(0);
    return String.fromCharCode(...bytes.subarray(0, end < 0 ? textSize : end));
}

// The header fields a receiver checks, and the pointer fields, which travel as zero.
function headerOf(buffer) {
    const view = new DataView(buffer);
    return {
        size: buffer.byteLength,
        type: view.getUint8(8),
        length: view.getUint16(18, true),
        pointers: [0, 4, 10, 14].map((at) => view.getUint32(at, true)),
    };
}

// A report from the worklet, kept. It has no reply port to answer on; the harness posts it back
// on the node's port as an answer would go, which the worklet must ignore.
function reportCame(message, keys) {
    const { record } = message;
    arrived(reports, {
        command: new DataView(record).getInt32(20, true),
        text: textOf(record),
        heard: message.heard,
        keys,
        header: headerOf(record),
        arrived: context.currentTime,
    });
    node.port.postMessage({ record }, [record]);
}

// Posts the record with a reply port of its own; resolves to the answer's bytes (a plain array),
// or null when none came within timeoutMs.
function post(record, timeoutMs) {
    const channel = new MessageChannel();
    return new Promise((resolve) => {
        const timer = setTimeout(() => {
            channel.port1.close();
            resolve(null);
        }, timeoutMs);
        channel.port1.onmessage = (event) => {
            clearTimeout(timer);
            channel.port1.close();
            resolve(Array.from(new Uint8Array(event.data.record)));
        };
        node.port.postMessage({ record, reply: channel.port2 }, [record, channel.port2]);
    });
}

window.music = {
    reports,
    captures,

    // Starts the context at the rate and the worklet (processor: the module's URL) in it;
    // resolves to the context's rate. A suspended context renders nothing until resume().
    async start(sampleRate, { processor = '/music/processor.js', suspended = false } = {}) {
        context = new AudioContext({ sampleRate });
        if (suspended) await context.suspend();
        await context.audioWorklet.addModule(processor);
        node = new AudioWorkletNode(context, 'corvalis-music', { numberOfInputs: 0, outputChannelCount: [2] });
        node.port.onmessage = (e) => {
            if (e.data && e.data.record instanceof ArrayBuffer) reportCame(e.data, Object.keys(e.data).sort());
            else if (e.data && e.data.captured) arrived(captures, e.data.captured);
            else arrived(reports, { unexpected: JSON.stringify(e.data) });
        };
        node.onprocessorerror = () => arrived(reports, { unexpected: 'processorerror' });
        node.connect(context.destination);
        analyser = context.createAnalyser();
        analyser.fftSize = 2048;
        node.connect(analyser);
        if (!suspended) await context.resume();
        return context.sampleRate;
    },

    async resume() {
        await context.resume();
    },

    // Fetches the song as the page would and hands its bytes to the worklet (null when the
    // fetch fails).
    async song(url, name) {
        const response = await fetch(url).catch(() => null);
        const bytes = response && response.ok ? await response.arrayBuffer() : null;
        node.port.postMessage({ song: { name, bytes } }, bytes ? [bytes] : []);
    },

    // A record's bytes (a plain array): the command and text, and the header as given (the
    // protocol's by default; pointers: the four pointer fields).
    record({ command, text = '', size = recordSize, type = 5, length = recordSize, pri = 0, pointers = [0, 0, 0, 0] }) {
        const buffer = new ArrayBuffer(size);
        const view = new DataView(buffer);
        const put = (at, set) => at + 4 <= size && set(at);
        [0, 4, 10, 14].forEach((at, i) => put(at, () => view.setUint32(at, pointers[i], true)));
        if (size > 9) {
            view.setUint8(8, type);
            view.setUint8(9, pri);
        }
        if (size >= 20) view.setUint16(18, length, true);
        put(20, () => view.setInt32(20, command, true));
        for (let i = 0; i < text.length && textAt + i < size; ++i) view.setUint8(textAt + i, text.charCodeAt(i));
        return Array.from(new Uint8Array(buffer));
    },

    // Sends the record's bytes; resolves to the answer's bytes or null.
    sendBytes(bytes, timeoutMs = 2000) {
        return post(new Uint8Array(bytes).buffer, timeoutMs);
    },

    // Posts the record's bytes with no reply port, as an answer to a report would come back.
    postBare(bytes) {
        const record = new Uint8Array(bytes).buffer;
        node.port.postMessage({ record }, [record]);
    },

    // Sends the command with the text; resolves to the answer {command, text, header}, or
    // null when no answer came within timeoutMs.
    async send(command, text = '', timeoutMs = 2000) {
        const answer = await this.sendBytes(this.record({ command, text }), timeoutMs);
        if (!answer) return null;
        const buffer = new Uint8Array(answer).buffer;
        return { command: new DataView(buffer).getInt32(20, true), text: textOf(buffer), header: headerOf(buffer) };
    },

    // Sends the commands [command, text] each after the delay in ms (since the one before) on
    // the page's clock, without waiting for the answers; resolves to their answers in order.
    async sendSpaced(commands, delayMs) {
        const answers = [];
        for (const [command, text] of commands) {
            answers.push(this.send(command, text));
            await new Promise((resolve) => setTimeout(resolve, delayMs));
        }
        return Promise.all(answers);
    },

    // The first report from index `after` on whose command (and text, when given) match, once it
    // has come; rejects after timeoutMs. Resolves to {report, index}.
    next(command, { text, after = 0, timeoutMs = 10000 } = {}) {
        return until(() => {
            const index = reports.findIndex((r, i) => i >= after && r.command === command && (text === undefined || r.text === text));
            return index >= 0 ? { report: reports[index], index } : undefined;
        }, timeoutMs, `no report ${command}${text === undefined ? '' : ` '${text}'`}`);
    },

    capture(frames) {
        node.port.postMessage({ capture: frames });
    },

    // The next capture from index `after` on, its channels as plain arrays.
    async captured(after = 0, timeoutMs = 15000) {
        const c = await until(() => captures[after], timeoutMs, 'no capture');
        return { ...c, left: Array.from(c.left), right: Array.from(c.right) };
    },

    // The AudioContext's clock, in seconds.
    contextTime() {
        return context.currentTime;
    },

    // The loudest sample of the node's last 2048 frames of output.
    level() {
        const samples = new Float32Array(analyser.fftSize);
        analyser.getFloatTimeDomainData(samples);
        return samples.reduce((m, x) => Math.max(m, Math.abs(x)), 0);
    },
};
