// The worklet's side of its MessagePort: what the page asks of the music player and what the
// player tells the page. The only place that knows the messages' shape, so that the transport
// can change without touching the player.
//
// From the page (each a plain object):
//   {type: 'load', name, bytes}   the song's bytes (an ArrayBuffer; null when the page could not
//                                 read the song) and the name that stands for it in errors
//   {type: 'play'}                start the loaded song
//   {type: 'pause'} / {type: 'resume'}
//   {type: 'seek', ms}            go to the song's position for the show's moment ms
//   {type: 'stop'}                fall silent and let the song go
//   {type: 'capture', frames}     test hook: send back the next frames the player plays
// To the page:
//   {type: 'loaded', name, duration}          the song loaded (duration of one play-through, s)
//   {type: 'failed', reason}                  the song cannot load or the player broke down
//   {type: 'at', ms, songMs, rendered}        a seek's answer: the song's position it reached,
//                                             and how many frames the song had played before it
//   {type: 'playing', ms, frame, time}        the first frame of the song (ms null) or of a
//                                             seek's new place (ms the moment) was rendered into
//                                             the quantum that starts at frame / time (s) of
//                                             the AudioContext's clock
//   {type: 'stopped'}                         the song stopped on the page's stop
//   {type: 'captured', from, paused, left, right}
//                                             the captured frames (Float32Arrays), from the
//                                             song's frame from (frames played since the load),
//                                             and how many silent frames a pause put between

// Hands one message from the page to the player.
export function receive(player, message) {
    switch (message && message.type) {
    case 'load': player.load(String(message.name ?? 'song'), message.bytes ?? null); break;
    case 'play': player.play(); break;
    case 'pause': player.pause(); break;
    case 'resume': player.resume(); break;
    case 'seek': player.seek(Number(message.ms)); break;
    case 'stop': player.stop(); break;
    case 'capture': player.capture(Number(message.frames)); break;
    default: break;  // anything else means nothing
    }
}

// Tells the page what the player did; transfer lists buffers handed over rather than copied.
export function tell(port, event, transfer = []) {
    port.postMessage(event, transfer);
}
