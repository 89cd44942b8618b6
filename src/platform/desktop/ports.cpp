// The port operations: creating and deleting ports, finding public ones by name, putting,
// taking, waiting for and answering messages.
#include "platform/desktop/ports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/desktop/memory.h"
#include "platform/desktop/ports_internal.h"
#include "platform/desktop/tasks.h"

namespace {
// The calling task's port found by name: one at a time, as FindPort promises.
struct FoundPort {
    PortInternals internals;
    // A found port carries signal bit −1 and no owner, and it points at the internals of its own
    // slot, which stay valid for the thread's lifetime.
    MsgPort port{-1, nullptr, &internals};
    // Setting found makes PutMsg take the socket path, and makes GetMsg, WaitPort, WaitPortFor and
    // DeletePort ignore this port.
    FoundPort() { internals.found = true; }
    ~FoundPort() {
        if (internals.connection >= 0) close(internals.connection);
    }
};

FoundPort &foundPort() {
    // Each thread has its own slot, so FindPort in one thread never closes a connection that
    // another thread's found port still holds.
    thread_local FoundPort slot;
    return slot;
}

bool isOurs(Hub &h, MsgPort *port) {
    return std::find(h.ports.begin(), h.ports.end(), port) != h.ports.end();
}

// The message could not go out: its sender's reply port sees no answer.
void noAnswer(Hub &h, MsgPort *replyPort) {
    std::lock_guard<std::mutex> hold(h.lock);
    // The reply port is checked against h.ports under the lock, so a port deleted meanwhile is
    // neither counted nor signalled.
    if (!replyPort || !isOurs(h, replyPort)) return;
    // GetMsg hands back one nullptr for each count here, once the queue is empty.
    replyPort->internals->unanswered++;
    Signal(replyPort->mp_SigTask, 1u << replyPort->mp_SigBit);
}

// Sends the record on the connection FindPort made and leaves the answer to the hub.
void putToFoundPort(MsgPort *port, Message *message) {
    Hub &h = hub();
    int fd = port->internals->connection;
    // The connection is taken before anything else, so a found port serves one PutMsg; a second
    // PutMsg sees −1, sends nothing and reports no answer.
    port->internals->connection = -1;
    MsgPort *replyPort = replyPortOf(message);
    unsigned char record[portRecordSize];
    // Only a message whose mn_Length equals portRecordSize goes out; any other length is treated
    // as not sent.
    bool sent = fd >= 0 && message->mn_Length == portRecordSize;
    if (sent) {
        toWire(message, record);
        sent = writeRecord(fd, record, sizeof record, true);
    }
    // A record that was sent but has no reply port just closes the connection, so the receiver's
    // answer goes nowhere. With no reply port, a failed send reaches noAnswer, which returns at
    // once.
    if (!sent || !replyPort) {
        if (fd >= 0) close(fd);
        if (!sent) noAnswer(h, replyPort);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::lock_guard<std::mutex> hold(h.lock);
    // If the reply port was deleted after replyPortOf, or the hub cannot run, the connection
    // closes and no unanswered count is added.
    if (!isOurs(h, replyPort) || !startHubLocked(h)) {
        close(fd);
        return;
    }
    Outgoing out;
    out.fd = fd;
    out.message = message;
    out.replyPort = replyPort;
    out.got = 0;
    // From here the hub owns fd: readOutgoing closes it and either delivers the answer or counts
    // the conversation as unanswered.
    h.outgoing.push_back(out);
    // Wakes the poll so the hub's next round includes the new fd.
    wakeHub(h);
}
}  // namespace

MsgPort *CreatePort(const char *name, int) {
    int bit = AllocSignal();
    // The signal bit is taken first, so this failure leaves nothing to undo.
    if (bit < 0) return nullptr;
    MsgPort *port = new MsgPort{bit, FindTask(nullptr), new PortInternals};
    PortInternals &in = *port->internals;
    if (name) {
        in.path = portPath(name);
        // An empty path leaves listenFd at −1, which makes the check below fail.
        if (!in.path.empty()) in.listenFd = listenAtPort(in.path, &in.device, &in.inode);
        if (in.listenFd < 0) {
            FreeSignal(bit);
            delete port->internals;
            delete port;
            return nullptr;
        }
    }
    Hub &h = hub();
    std::lock_guard<std::mutex> hold(h.lock);
    // Only public ports need the hub at creation. On failure the socket file is unlinked as well
    // as closed.
    if (in.listenFd >= 0 && !startHubLocked(h)) {
        close(in.listenFd);
        unlink(in.path.c_str());
        FreeSignal(bit);
        delete port->internals;
        delete port;
        return nullptr;
    }
    // Registered under the lock, so the hub's next round polls the listening socket.
    h.ports.push_back(port);
    wakeHub(h);
    return port;
}

void DeletePort(MsgPort *port) {
    // Found ports are never in h.ports and are not deleted.
    if (!port || port->internals->found) return;
    Hub &h = hub();
    {
        std::unique_lock<std::mutex> hold(h.lock);
        auto it = std::find(h.ports.begin(), h.ports.end(), port);
        // A port already deleted, or never ours, is ignored, so a second DeletePort does nothing.
        if (it == h.ports.end()) return;
        h.ports.erase(it);
        PortInternals &in = *port->internals;
        if (in.listenFd >= 0) {
            // Withdraw the name first, but only if the file is still ours.
            struct stat st;
            // If a live port of another run replaced the file, its device and inode differ and
            // that file stays.
            if (lstat(in.path.c_str(), &st) == 0 && st.st_dev == in.device && st.st_ino == in.inode)
                unlink(in.path.c_str());
            // The socket is not closed here. The hub closes it, since its number may sit in the
            // hub's current poll set.
            h.retired.push_back(in.listenFd);
        }
        // Conversations still held by the port end without an answer: their senders see EOF.
        for (auto i = h.incoming.begin(); i != h.incoming.end();) {
            if (i->port != port) {
                ++i;
                continue;
            }
            h.retired.push_back(i->fd);
            i = h.incoming.erase(i);
        }
        // Messages that came over a connection are freed here, as their sender is in another
        // process. Queued messages from this process have no answerFd entry.
        for (Message *m : in.queue) {
            auto a = h.answerFd.find(m);
            if (a == h.answerFd.end()) continue;  // a message of this process stays its sender's
            h.retired.push_back(a->second);
            h.answerFd.erase(a);
            FreeMem(m, portRecordSize);
        }
        for (auto o = h.outgoing.begin(); o != h.outgoing.end();) {
            if (o->replyPort != port) {
                ++o;
                continue;
            }
            h.retired.push_back(o->fd);
            o = h.outgoing.erase(o);
        }
        // Keeps the rule that replyPorts never names a deleted port.
        for (auto r = h.replyPorts.begin(); r != h.replyPorts.end();)
            r = (r->second == port) ? h.replyPorts.erase(r) : std::next(r);
        // Returns with the port's sockets closed: its senders see the end at once.
        waitForRetired(h, hold);
    }
    // The bit is freed only when the owner itself deletes the port. When another thread deletes
    // it, the bit is not freed here.
    if (port->mp_SigTask == FindTask(nullptr)) FreeSignal(port->mp_SigBit);
    delete port->internals;
    delete port;
}

void DeletePortsOf(Task *task) {
    if (!task) return;
    std::vector<MsgPort *> owned;
    {
        Hub &h = hub();
        std::lock_guard<std::mutex> hold(h.lock);
        for (MsgPort *port : h.ports)
            if (port->mp_SigTask == task) owned.push_back(port);
    }
    // Only the owner deletes its ports, and the owner is the caller: none goes meanwhile.
    for (MsgPort *port : owned) DeletePort(port);
}

MsgPort *FindPort(const char *name) {
    std::string path = portPath(name);
    if (path.empty()) return nullptr;
    int fd = connectToPort(path, nullptr);
    if (fd < 0) return nullptr;
    FoundPort &slot = foundPort();
    // Any earlier connection that no PutMsg used is closed, because the slot holds one at a time.
    if (slot.internals.connection >= 0) close(slot.internals.connection);
    slot.internals.connection = fd;
    return &slot.port;
}

bool portIsServed(const char *name) {
    std::string path = portPath(name);
    if (path.empty()) return false;
    int fd = connectToPort(path, nullptr);
    if (fd < 0) return false;
    close(fd);  // the receiver sees a peer that left before its record: dropped at once
    return true;
}

void PutMsg(MsgPort *port, Message *message) {
    if (!port || !message) return;
    if (port->internals->found) {
        putToFoundPort(port, message);
        return;
    }
    Hub &h = hub();
    std::lock_guard<std::mutex> hold(h.lock);
    // A port not in h.ports gets no delivery, and the message is neither queued nor freed here.
    if (isOurs(h, port)) deliverLocked(port, message);
}

Message *GetMsg(MsgPort *port) {
    if (!port || port->internals->found) return nullptr;
    Hub &h = hub();
    std::lock_guard<std::mutex> hold(h.lock);
    PortInternals &in = *port->internals;
    if (!in.queue.empty()) {
        Message *m = in.queue.front();
        in.queue.pop_front();
        return m;
    }
    // Once the queue is empty, each pending unanswered count is taken as one nullptr. With nothing
    // pending, nullptr changes nothing.
    if (in.unanswered > 0) in.unanswered--;
    return nullptr;
}

void WaitPort(MsgPort *port) {
    if (!port || port->internals->found) return;
    Hub &h = hub();
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(h.lock);
            // The state is checked again after each wake, because the signal may come from a
            // message already taken.
            if (!port->internals->queue.empty() || port->internals->unanswered > 0) return;
        }
        Wait(1u << port->mp_SigBit);
    }
}

bool WaitPortFor(MsgPort *port, long milliseconds) {
    if (milliseconds < 0) {
        WaitPort(port);
        return true;
    }
    if (!port || port->internals->found) return false;
    Hub &h = hub();
    // The deadline is fixed once, so repeated wakes do not stretch the total wait.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(h.lock);
            if (!port->internals->queue.empty() || port->internals->unanswered > 0) return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // Adds 1 because the count is truncated: with 1.7 ms left, count is 1 and the wait is 2
        // ms, so it ends after the deadline rather than before it.
        WaitTimeout(1u << port->mp_SigBit, left + 1);
    }
}

void ReplyMsg(Message *message) {
    if (!message) return;
    Hub &h = hub();
    int fd = -1;
    {
        std::lock_guard<std::mutex> hold(h.lock);
        auto a = h.answerFd.find(message);
        // The message has no connection, so it is a message of this process. It goes back to its
        // reply port if that port is still ours; otherwise nothing happens.
        if (a == h.answerFd.end()) {
            auto r = h.replyPorts.find(message);
            if (r != h.replyPorts.end() && isOurs(h, r->second)) deliverLocked(r->second, message);
            return;
        }
        fd = a->second;
        // The entry is erased under the lock, so DeletePort cannot also retire this fd and free
        // the message.
        h.answerFd.erase(a);
    }
    // The connection is no longer watched by the hub, so it is ours to answer on and close.
    unsigned char record[portRecordSize];
    toWire(message, record);
    writeRecord(fd, record, sizeof record, false);  // a vanished peer just misses its answer
    close(fd);
    // The hub allocated this block in readIncoming, so the block ends here.
    FreeMem(message, portRecordSize);
}

void setReplyPort(Message *message, MsgPort *replyPort) {
    if (!message) return;
    Hub &h = hub();
    std::lock_guard<std::mutex> hold(h.lock);
    if (replyPort)
        h.replyPorts[message] = replyPort;
    else
        h.replyPorts.erase(message);
}

MsgPort *replyPortOf(const Message *message) {
    Hub &h = hub();
    std::lock_guard<std::mutex> hold(h.lock);
    auto r = h.replyPorts.find(message);
    return r == h.replyPorts.end() ? nullptr : r->second;
}

int portsInUse() {
    Hub &h = hub();
    std::lock_guard<std::mutex> hold(h.lock);
    return int(h.ports.size());
}
