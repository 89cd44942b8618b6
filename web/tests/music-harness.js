// The music worklet in a page of its own, for the tests to drive through window.music: an
// AudioContext at the asked rate, the worklet's node on its output, and every message the
// worklet sends kept in order for the tests to wait on.
const events = [];
const waiters = [];
let context = null;
let node = null;

function arrived(event) {
    events.push(event);
    for (const w of waiters.splice(0)) w();
}

window.music = {
    events,

    // Starts the context at the rate and the worklet in it; resolves to the context's rate.
    async start(sampleRate) {
        context = new AudioContext({ sampleRate });
        await context.audioWorklet.addModule('/music/processor.js');
        node = new AudioWorkletNode(context, 'corvalis-music', { numberOfInputs: 0, outputChannelCount: [2] });
        node.port.onmessage = (e) => arrived(e.data);
        node.onprocessorerror = () => arrived({ type: 'processorerror' });
        node.connect(context.destination);
        await context.resume();
        return context.sampleRate;
    },

    // Fetches the song as the page would and hands its bytes to the worklet (none when the
    // fetch fails).
    async load(url, name) {
        const response = await fetch(url).catch(() => null);
        const bytes = response && response.ok ? await response.arrayBuffer() : null;
        node.port.postMessage({ type: 'load', name, bytes }, bytes ? [bytes] : []);
    },

    // The AudioContext's clock, in seconds.
    contextTime() {
        return context.currentTime;
    },

    send(message) {
        node.port.postMessage(message);
    },

    // Sends the messages each after the delay in ms (since the one before) on the page's clock.
    async sendSpaced(messages, delayMs) {
        for (const m of messages) {
            node.port.postMessage(m);
            await new Promise((resolve) => setTimeout(resolve, delayMs));
        }
    },

    // The first message of the type from index `after` on, once it has come; rejects after
    // timeoutMs. Resolves to {event, index}.
    async next(type, after = 0, timeoutMs = 10000) {
        const until = performance.now() + timeoutMs;
        for (;;) {
            const index = events.findIndex((e, i) => i >= after && e.type === type);
            if (index >= 0) return { event: events[index], index };
            const left = until - performance.now();
            if (left <= 0) throw new Error(`no '${type}' from the worklet within ${timeoutMs} ms; it sent ${JSON.stringify(events.map((e) => e.type))}`);
            await new Promise((resolve) => {
                waiters.push(resolve);
                setTimeout(resolve, left);
            });
        }
    },

    // The next capture, its channels as plain arrays.
    async captured(after = 0, timeoutMs = 15000) {
        const { event } = await this.next('captured', after, timeoutMs);
        return { ...event, left: Array.from(event.left), right: Array.from(event.right) };
    },
};
