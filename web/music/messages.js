// The worklet's side of its MessagePort: the records of docs/protocol.md, carried by the
// AudioWorkletNode's port instead of sockets, and the two messages that stand for the player's
// command line and its test hook. The only place that knows the messages' shapes; processor.js
// keeps the player's behaviour. Every message is a plain object.
//
// Page → worklet (the records are what arrives at "musicplayerport"):
//   {record, reply}          record: an ArrayBuffer of 1048 bytes; reply: a MessagePort; both
//                            transferred. One record on a connection of its own: it is answered
//                            by {record} posted on reply (the same buffer, changed only where the
//                            protocol says), and reply is then closed. A record that is not 1048
//                            bytes long, whose ln_Type is not 5 or whose mn_Length is not 1048 is
//                            dropped: reply is closed unanswered and nothing changes. So is every
//                            record once the player is gone.
//   {song: {name, bytes}}    the player's command line: play this song (bytes an ArrayBuffer,
//                            null when the page could not get it; name stands for it in errors).
//   {capture: frames}        test hook: send back the next frames the song plays.
// Worklet → page (the records are the player's reports to "demoport"):
//   {record}                 a report, the ArrayBuffer transferred. It comes with no reply port:
//                            the AudioWorkletGlobalScope has no MessageChannel to make one, and
//                            the player never waits for an answer anyway. A {record} the page
//                            posts back on the node's port is no connection and is ignored.
//   {record, heard}          report 0 only: heard is the AudioContext's currentTime at the start
//                            of the render quantum into which the news's first frame went.
//   {captured: {from, paused, left, right}}
//                            the test hook's frames as written to the output (Float32Arrays,
//                            transferred), from the song's frame `from` (frames played since the
//                            load) on, and how many silent frames a pause put among them.

// The record: 1048 bytes, little-endian, the pointer fields zero.
const recordSize = 1048;
const typeAt = 8;              // ln_Type, one byte
const lengthAt = 18;           // mn_Length, 16 bits
const commandAt = 20;          // 32 bits, signed
const textAt = 24;             // 1024 bytes, ASCII, NUL-terminated
const textSize = 1024;
const pointerFields = [0, 4, 10, 14];  // ln_Succ, ln_Pred, ln_Name, mn_ReplyPort: 4 bytes each
const messageType = 5;         // NT_MESSAGE

// Command values, as src/music/message.h names them.
export const commandSongPlays = 0;
export const commandSongLoading = 1;
export const commandSongStopped = 2;
export const commandStop = 2;
export const commandPauseResume = 3;
export const commandSeek = 4;

// True when the buffer is a record a receiver accepts.
function isRecord(buffer) {
    if (!(buffer instanceof ArrayBuffer) || buffer.byteLength !== recordSize) return false;
    const view = new DataView(buffer);
    return view.getUint8(typeAt) === messageType && view.getUint16(lengthAt, true) === recordSize;
}

// Writes the text into the record's text area, the rest of it zero; what is not printable
// ASCII travels as '?', and a text too long is cut to leave room for the NUL.
function writeText(buffer, text) {
    const bytes = new Uint8Array(buffer, textAt, textSize);
    bytes.fill(0);
    const n = Math.min(text.length, textSize - 1);
    for (let i = 0; i < n; ++i) {
        const c = text.charCodeAt(i);
        bytes[i] = c >= 0x20 && c < 0x7f ? c : 0x3f;
    }
}

// The show's moment in ms that a text "seek MS" names, as src/music/message.cpp reads it
// ("seek " and 1 to 11 digits before the NUL); −1 for any other text.
function seekMoment(buffer) {
    const bytes = new Uint8Array(buffer, textAt, textSize);
    let n = 0;
    while (n < textSize && bytes[n] !== 0) ++n;
    if (n < 6 || n > 16) return -1;
    for (let i = 0; i < 5; ++i) {
        if (bytes[i] !== 'seek '.charCodeAt(i)) return -1;
    }
    let ms = 0;
    for (let i = 5; i < n; ++i) {
        if (bytes[i] < 0x30 || bytes[i] > 0x39) return -1;
        ms = ms * 10 + (bytes[i] - 0x30);
    }
    return ms;
}

// Posts the record back on its reply port, its pointer fields zero as on the wire, and closes
// the port: the answer of one connection.
function answer(reply, buffer) {
    const view = new DataView(buffer);
    for (const at of pointerFields) view.setUint32(at, 0);
    reply.postMessage({ record: buffer }, [buffer]);
    reply.close();
}

// One record from the page: checked, handed to the player, answered as the player says.
// player.command(command, seekMs, respond) gets the command, the moment a text "seek MS" names
// (−1 for any other text) and the ways to answer: respond.unchanged(), or respond.seekReached(ms,
// songMs) for the text "at MS SONGMS". A player that answers neither (it is gone, or broke down
// on the way) leaves the sender with no answer.
function receiveRecord(player, buffer, reply) {
    if (!(reply instanceof MessagePort)) return;  // no connection: an answer to a report, or nonsense
    if (player.gone || !isRecord(buffer)) {
        reply.close();
        return;
    }
    let answered = false;
    const respond = {
        unchanged() {
            if (answered) return;
            answered = true;
            answer(reply, buffer);
        },
        seekReached(ms, songMs) {
            if (answered) return;
            answered = true;
            writeText(buffer, `at ${ms} ${songMs}`);
            answer(reply, buffer);
        },
    };
    player.command(new DataView(buffer).getInt32(commandAt, true), seekMoment(buffer), respond);
    if (!answered) reply.close();
}

// Hands one message from the page to the player: player.load(name, bytes) for the song,
// player.capture(frames) for the test hook, player.command(…) for a record. Anything else
// means nothing.
export function receive(player, message) {
    if (!message || typeof message !== 'object') return;
    if ('record' in message) {
        receiveRecord(player, message.record, message.reply);
    } else if (player.gone) {
        return;
    } else if (message.song && typeof message.song === 'object') {
        const { name, bytes } = message.song;
        player.load(String(name ?? 'song'), bytes instanceof ArrayBuffer ? bytes : null);
    } else if ('capture' in message) {
        player.capture(Number(message.capture));
    }
}

// Sends a report to the page: the command, the text ('' for none), and for report 0 the time
// it was heard.
export function report(port, command, text = '', heard = undefined) {
    const record = new ArrayBuffer(recordSize);
    const view = new DataView(record);
    view.setUint8(typeAt, messageType);
    view.setUint16(lengthAt, recordSize, true);
    view.setInt32(commandAt, command, true);
    writeText(record, text);
    port.postMessage(command === commandSongPlays ? { record, heard } : { record }, [record]);
}

// The text of report 0 once a seek's new place is heard.
export function seekHeardText(ms) {
    return `seek ${ms}`;
}

// Sends the test hook's capture, its channels handed over rather than copied.
export function sendCaptured(port, from, paused, left, right) {
    port.postMessage({ captured: { from, paused, left, right } }, [left.buffer, right.buffer]);
}
