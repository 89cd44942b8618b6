// Socket helpers of the port layer: connecting, listening with stale files replaced, peer
// checks, and the record as it travels.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/desktop/ports_internal.h"

namespace {
// Fills a socket address; false when the path does not fit.
bool socketAddress(const std::string &path, sockaddr_un *addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    // Rejects an empty path and any path that leaves no room for its terminating NUL: with a
    // 108-byte sun_path, as on Linux, a 107-character path fits and a 108-character one does not.
    if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
    // The copy includes the NUL; the memset above has already zeroed the rest of the address.
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Binds and listens; errno tells why not.
int bindAndListen(const sockaddr_un &addr) {
    // The listener is non-blocking, so an accept with nothing queued returns at once. CLOEXEC
    // keeps it out of spawned children.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, SOMAXCONN) != 0) {
        // close may overwrite errno, so it is put back for callers; listenAtPort tests it for
        // EADDRINUSE.
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}
}  // namespace

std::string portPath(const char *name) {
    // A slash, "." or ".." would name something outside the port directory, or the directory
    // itself, so such names give an empty path.
    if (!name || !*name || std::strchr(name, '/') || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
        return "";
    std::string dir = portDirectory();
    if (dir.empty()) return "";
    std::string path = dir + "/" + name;
    sockaddr_un probe;
    // The probe only checks that the full path fits a socket address; an empty result means the
    // name cannot be used.
    return socketAddress(path, &probe) ? path : "";
}

bool peerIsOurs(int fd) {
    ucred cred;
    socklen_t len = sizeof cred;
    // SO_PEERCRED reports the credentials of the process at the other end; a peer running under
    // another user id is refused.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}

int connectToPort(const std::string &path, bool *refused) {
    if (refused) *refused = false;
    sockaddr_un addr;
    if (!socketAddress(path, &addr)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // A receiver whose queue of connections is full makes connect wait: at most the guard time.
    timeval guard{portGuardMilliseconds / 1000, (portGuardMilliseconds % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
    int rc;
    // A connect interrupted by a signal is retried rather than reported as a failure.
    do {
        rc = connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // ECONNREFUSED on a Unix socket means the file exists but nothing listens on it;
        // listenAtPort relies on this to spot a stale file.
        if (refused) *refused = (errno == ECONNREFUSED);
        close(fd);
        return -1;
    }
    // A listener owned by another user counts as a failure, and *refused stays false.
    if (!peerIsOurs(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

int listenAtPort(const std::string &path, dev_t *device, ino_t *inode) {
    sockaddr_un addr;
    if (!socketAddress(path, &addr)) return -1;
    int fd = bindAndListen(addr);
    if (fd < 0 && errno == EADDRINUSE) {
        // Someone's file is there: a live port keeps it, a stale socket file is replaced.
        bool refused = false;
        // If something answers, the path belongs to a running port: that port keeps it and this
        // call fails.
        int live = connectToPort(path, &refused);
        if (live >= 0) {
            close(live);
            return -1;
        }
        struct stat st;
        // The file is removed only when the connection was refused and lstat shows a socket,
        // without following a link. A timeout, a foreign owner or a non-socket file leaves it in
        // place.
        if (!refused || lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return -1;
        if (unlink(path.c_str()) != 0) return -1;
        fd = bindAndListen(addr);
    }
    if (fd < 0) return -1;
    struct stat st;
    // The device and inode identify the file this listener bound, for the caller to keep.
    if (stat(path.c_str(), &st) != 0) {
        close(fd);
        return -1;
    }
    *device = st.st_dev;
    *inode = st.st_ino;
    return fd;
}

// Sends never block. With wait set, EAGAIN polls for room, bounded by one deadline for the whole
// record. MSG_NOSIGNAL turns a closed peer into an EPIPE failure instead of SIGPIPE.
bool writeRecord(int fd, const unsigned char *bytes, size_t size, bool wait) {
    size_t done = 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(portGuardMilliseconds);
    while (done < size) {
        ssize_t n = send(fd, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && wait) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // Once the deadline has passed, a record still not fully sent is a failure.
            if (left.count() <= 0) return false;
            pollfd p{fd, POLLOUT, 0};
            // The poll result is not checked: the next send decides whether there is room.
            poll(&p, 1, int(left.count()));
            continue;
        }
        // Reached when send returned 0, or failed other than by EINTR, or by EAGAIN without wait.
        return false;
    }
    return true;
}

void toWire(const Message *message, unsigned char out[portRecordSize]) {
    std::memcpy(out, message, portRecordSize);
    // Pointer fields mean nothing in the receiving process, so the wire copy carries zeros in
    // their place.
    std::memset(out + offsetof(Message, ln_Succ), 0, 8);  // ln_Succ, ln_Pred
    std::memset(out + offsetof(Message, ln_Name), 0, 8);  // ln_Name, mn_ReplyPort
}

bool isValidRecord(const unsigned char record[portRecordSize]) {
    Message header;
    // Copies the header out of the byte array instead of casting, so the record needs no
    // particular alignment.
    std::memcpy(&header, record, sizeof header);
    // A record is valid only when its type is NT_MESSAGE and its stated length equals the record
    // size.
    return header.ln_Type == NT_MESSAGE && header.mn_Length == portRecordSize;
}
