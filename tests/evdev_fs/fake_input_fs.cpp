// fake_input_fs DESCRIPTIONS MOUNTPOINT: input event nodes for tests on a machine without
// input devices. Mounted (as root) over /dev/input in a private mount namespace, it
// serves each node as a regular file that answers the evdev ioctls and streams
// input_event records, so a program finds and reads it as it would a kernel's node.
//
// The test drives it through the mount: making a file eventN there (mknod, or an open
// with O_CREAT) plugs in the device described in DESCRIPTIONS/eventN.device (see
// device.h), unlinking it unplugs it; both go through the VFS, so inotify on the mount
// sees them as it sees udev's. What is written to a node reaches every reader of it, as
// events written to a kernel node do. A description may make a node misbehave (see
// device.h): fail its opens, ioctls or some reads, flood, or lie in its poll. "ready" on
// standard output says the mount is up.
#define FUSE_USE_VERSION 35
#include <fuse_lowlevel.h>

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/evdev_fs/device.h"

namespace {

using evdev_fs::Device;

constexpr fuse_ino_t root_inode = FUSE_ROOT_ID;
constexpr std::size_t event_size = sizeof(input_event);
// About what the kernel gives a gamepad's reader before it drops events.
constexpr std::size_t queue_limit = 256;
// A flooding node fills a read up to this many events, so that a huge buffer stays cheap.
constexpr std::size_t flood_read_limit = 1024;

struct Node;

struct PendingRead {
    fuse_req_t request;
    std::size_t size;
};

// One open file of a node: the kernel's evdev client, with a queue of its own.
struct Client {
    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    // A poll handle the kernel left with an open file is freed with it, also for the
    // files still open when the filesystem ends (a reader killed with the test).
    ~Client() {
        if (poll_handle != nullptr) {
            fuse_pollhandle_destroy(poll_handle);
        }
    }

    Node* node = nullptr;
    bool reads = false;
    clockid_t clock = CLOCK_REALTIME;
    std::deque<input_event> queue;
    // Events are readable only up to the last SYN_REPORT, as evdev hands out packets.
    std::size_t readable = 0;
    std::deque<PendingRead> pending;
    fuse_pollhandle* poll_handle = nullptr;
};

struct Node {
    fuse_ino_t inode;
    std::string name;
    Device device;
    bool plugged = true;
    std::set<Client*> clients;
};

struct Filesystem {
    std::string descriptions;
    // Every node ever plugged in: an unplugged one lives on for the files still open.
    std::map<fuse_ino_t, std::unique_ptr<Node>> nodes;
    std::map<std::string, Node*, std::less<>> plugged;
    // The open files, by the handle the kernel hands back with each call on them.
    std::map<std::uint64_t, std::unique_ptr<Client>> clients;
    std::uint64_t next_handle = 1;
    fuse_ino_t next_inode = root_inode + 1;
};

Filesystem& filesystem(fuse_req_t request) {
    return *static_cast<Filesystem*>(fuse_req_userdata(request));
}

Client& client_of(fuse_req_t request, const fuse_file_info* file) {
    return *filesystem(request).clients.at(file->fh);
}

Node* find_node(Filesystem& fs, fuse_ino_t inode) {
    const auto found = fs.nodes.find(inode);
    return found == fs.nodes.end() ? nullptr : found->second.get();
}

struct stat attributes(fuse_ino_t inode) {
    struct stat attr {};
    attr.st_ino = inode;
    if (inode == root_inode) {
        attr.st_mode = S_IFDIR | 0755;
        attr.st_nlink = 2;
    } else {
        // The kernel's nodes are character devices; a regular file is what FUSE can
        // serve with ioctls of its own, and readers take both alike. Readable by the
        // group as the kernel's are, but writable by the owner alone: a reader refuses
        // a regular file that others may write to, since whoever writes moves the stick.
        attr.st_mode = S_IFREG | 0640;
        attr.st_nlink = 1;
    }
    return attr;
}

void reply_entry(fuse_req_t request, const Node& node) {
    fuse_entry_param entry{};
    entry.ino = node.inode;
    entry.attr = attributes(node.inode);
    // No caching: a plug or unplug must show at the next look.
    entry.attr_timeout = 0;
    entry.entry_timeout = 0;
    fuse_reply_entry(request, &entry);
}

input_event stamped(input_event event, clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    event.input_event_sec = now.tv_sec;
    event.input_event_usec = now.tv_nsec / 1000;
    return event;
}

void notify_poll(Client& client) {
    if (client.poll_handle != nullptr) {
        fuse_lowlevel_notify_poll(client.poll_handle);
        fuse_pollhandle_destroy(client.poll_handle);
        client.poll_handle = nullptr;
    }
}

// Answers a read from what the client may read now; false when there is nothing.
bool answer_read(fuse_req_t request, Client& client, std::size_t size) {
    const Device& device = client.node->device;
    if (device.dribble != 0) {
        // Zeros, as a driver that stumbled might hand out: what matters is that they never
        // make up a whole record in one read, so a reader must keep what came.
        const std::vector<char> bytes(std::min(device.dribble, size), '\0');
        fuse_reply_buf(request, bytes.data(), bytes.size());
        return true;
    }
    const std::vector<input_event>& flood = device.flood;
    std::vector<input_event> events;
    if (!flood.empty()) {
        const std::size_t count = std::min(size / event_size, flood_read_limit);
        for (std::size_t i = 0; i < count; ++i) {
            events.push_back(stamped(flood[i % flood.size()], client.clock));
        }
    } else {
        const std::size_t count = std::min(size / event_size, client.readable);
        if (count == 0) {
            return false;
        }
        events.assign(client.queue.begin(), client.queue.begin() + static_cast<long>(count));
        client.queue.erase(client.queue.begin(), client.queue.begin() + static_cast<long>(count));
        client.readable -= count;
    }
    fuse_reply_buf(request, reinterpret_cast<const char*>(events.data()),
                   events.size() * event_size);
    return true;
}

void serve_pending(Client& client) {
    while (!client.pending.empty()) {
        const PendingRead read = client.pending.front();
        if (!client.node->plugged) {
            fuse_reply_err(read.request, ENODEV);
        } else if (!answer_read(read.request, client, read.size)) {
            return;
        }
        client.pending.pop_front();
    }
}

void on_read_interrupted(fuse_req_t request, void* data) {
    Client& client = *static_cast<Client*>(data);
    for (auto read = client.pending.begin(); read != client.pending.end(); ++read) {
        if (read->request == request) {
            client.pending.erase(read);
            fuse_reply_err(request, EINTR);
            return;
        }
    }
}

void queue_event(Client& client, const input_event& event) {
    client.queue.push_back(stamped(event, client.clock));
    if (client.queue.size() > queue_limit) {
        // A reader that fell behind: the kernel keeps SYN_DROPPED and the newest event.
        client.queue.erase(client.queue.begin(), client.queue.end() - 1);
        client.queue.push_front(
            stamped(input_event{.time = {}, .type = EV_SYN, .code = SYN_DROPPED, .value = 0},
                    client.clock));
        client.readable = 0;
    }
    if (event.type == EV_SYN && event.code == SYN_REPORT) {
        client.readable = client.queue.size();
    }
}

// Events written to a node. A SYN_DROPPED among them stands for a reader's overflow:
// what came before it changes the device's state but reaches no reader, whose queue is
// cut to the SYN_DROPPED, so that a reader must ask the ioctls for the state it missed.
void deliver(Node& node, const std::vector<input_event>& events) {
    std::size_t first_delivered = 0;
    bool dropped = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        evdev_fs::apply_event(node.device, events[i]);
        if (events[i].type == EV_SYN && events[i].code == SYN_DROPPED) {
            first_delivered = i;
            dropped = true;
        }
    }
    for (Client* client : node.clients) {
        if (!client->reads) {
            continue;
        }
        if (dropped) {
            client->queue.clear();
            client->readable = 0;
        }
        for (std::size_t i = first_delivered; i < events.size(); ++i) {
            queue_event(*client, events[i]);
        }
        serve_pending(*client);
        if (client->readable != 0) {
            notify_poll(*client);
        }
    }
}

// The node plugged in under `name`, or nothing: the only directory is the root.
Node* plugged_node(Filesystem& fs, fuse_ino_t parent, const char* name) {
    const auto found = fs.plugged.find(name);
    return parent == root_inode && found != fs.plugged.end() ? found->second : nullptr;
}

void do_lookup(fuse_req_t request, fuse_ino_t parent, const char* name) {
    Node* node = plugged_node(filesystem(request), parent, name);
    if (node == nullptr) {
        fuse_reply_err(request, ENOENT);
        return;
    }
    reply_entry(request, *node);
}

void do_getattr(fuse_req_t request, fuse_ino_t inode, fuse_file_info* /*file*/) {
    if (inode != root_inode && find_node(filesystem(request), inode) == nullptr) {
        fuse_reply_err(request, ENOENT);
        return;
    }
    const struct stat attr = attributes(inode);
    fuse_reply_attr(request, &attr, 0);
}

// An open with O_TRUNC asks for the size 0 a node has anyway.
void do_setattr(fuse_req_t request, fuse_ino_t inode, struct stat* /*attr*/, int /*to_set*/,
                fuse_file_info* file) {
    do_getattr(request, inode, file);
}

void add_entry(fuse_req_t request, std::vector<char>& listing, const char* name, fuse_ino_t inode) {
    const std::size_t old_size = listing.size();
    listing.resize(old_size + fuse_add_direntry(request, nullptr, 0, name, nullptr, 0));
    const struct stat attr = attributes(inode);
    fuse_add_direntry(request, listing.data() + old_size, listing.size() - old_size, name, &attr,
                      static_cast<off_t>(listing.size()));
}

void do_readdir(fuse_req_t request, fuse_ino_t inode, std::size_t size, off_t offset,
                fuse_file_info* /*file*/) {
    if (inode != root_inode) {
        fuse_reply_err(request, ENOTDIR);
        return;
    }
    std::vector<char> listing;
    add_entry(request, listing, ".", root_inode);
    add_entry(request, listing, "..", root_inode);
    for (const auto& [name, node] : filesystem(request).plugged) {
        add_entry(request, listing, name.c_str(), node->inode);
    }
    const auto start = static_cast<std::size_t>(offset);
    if (start >= listing.size()) {
        fuse_reply_buf(request, nullptr, 0);
        return;
    }
    fuse_reply_buf(request, listing.data() + start, std::min(size, listing.size() - start));
}

void do_mknod(fuse_req_t request, fuse_ino_t parent, const char* name, mode_t mode,
              dev_t /*rdev*/) {
    Filesystem& fs = filesystem(request);
    if (parent != root_inode || !S_ISREG(mode)) {
        fuse_reply_err(request, EPERM);
        return;
    }
    if (fs.plugged.contains(name)) {
        fuse_reply_err(request, EEXIST);
        return;
    }
    const std::string path = fs.descriptions + "/" + name + ".device";
    std::ifstream source(path);
    if (!source) {
        std::fprintf(stderr, "fake_input_fs: no description %s\n", path.c_str());
        fuse_reply_err(request, ENOENT);
        return;
    }
    std::ostringstream text;
    text << source.rdbuf();
    auto node = std::make_unique<Node>();
    try {
        node->device = evdev_fs::parse_device(text.str());
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "fake_input_fs: %s: %s\n", path.c_str(), error.what());
        fuse_reply_err(request, EINVAL);
        return;
    }
    node->inode = fs.next_inode++;
    node->name = name;
    Node& plugged = *node;
    fs.nodes.emplace(plugged.inode, std::move(node));
    fs.plugged.emplace(plugged.name, &plugged);
    reply_entry(request, plugged);
}

// An unplug: readers get ENODEV and a hang-up, as from a node whose device left.
void do_unlink(fuse_req_t request, fuse_ino_t parent, const char* name) {
    Filesystem& fs = filesystem(request);
    Node* found = plugged_node(fs, parent, name);
    if (found == nullptr) {
        fuse_reply_err(request, ENOENT);
        return;
    }
    Node& node = *found;
    fs.plugged.erase(name);
    node.plugged = false;
    for (Client* client : node.clients) {
        serve_pending(*client);
        notify_poll(*client);
    }
    fuse_reply_err(request, 0);
}

void do_open(fuse_req_t request, fuse_ino_t inode, fuse_file_info* file) {
    Node* node = find_node(filesystem(request), inode);
    if (node == nullptr || !node->plugged) {
        fuse_reply_err(request, node == nullptr ? ENOENT : ENODEV);
        return;
    }
    if (node->device.open_error != 0) {
        fuse_reply_err(request, node->device.open_error);
        return;
    }
    Filesystem& fs = filesystem(request);
    auto client = std::make_unique<Client>();
    client->node = node;
    // A writer is the test feeding events: it reads nothing, so it keeps no queue.
    client->reads = (file->flags & O_ACCMODE) != O_WRONLY;
    // Past the page cache and without positions: a node is a stream, not a file.
    file->direct_io = 1;
    file->nonseekable = 1;
    file->fh = fs.next_handle++;
    node->clients.insert(client.get());
    fs.clients.emplace(file->fh, std::move(client));
    // An open whose caller is gone by now is never released: forget it at once.
    if (fuse_reply_open(request, file) != 0) {
        node->clients.erase(fs.clients.at(file->fh).get());
        fs.clients.erase(file->fh);
    }
}

void do_release(fuse_req_t request, fuse_ino_t /*inode*/, fuse_file_info* file) {
    Filesystem& fs = filesystem(request);
    const std::unique_ptr<Client> client = std::move(fs.clients.at(file->fh));
    fs.clients.erase(file->fh);
    client->node->clients.erase(client.get());
    // Reads of a caller that was killed while waiting: nobody takes these answers.
    for (const PendingRead& read : client->pending) {
        fuse_reply_err(read.request, EINTR);
    }
    fuse_reply_err(request, 0);
}

void do_read(fuse_req_t request, fuse_ino_t /*inode*/, std::size_t size, off_t /*offset*/,
             fuse_file_info* file) {
    Client& client = client_of(request, file);
    if (!client.node->plugged) {
        fuse_reply_err(request, ENODEV);
        return;
    }
    if (size < event_size) {
        fuse_reply_err(request, EINVAL);
        return;
    }
    // Counted at the call, whoever makes it: the device failed, not one reader's file.
    if (const int error = evdev_fs::take_read_error(client.node->device); error != 0) {
        fuse_reply_err(request, error);
        return;
    }
    if (answer_read(request, client, size)) {
        return;
    }
    // The read's flags are the file's at the time of the call, so an O_NONBLOCK set by
    // fcntl after the open counts.
    if ((file->flags & O_NONBLOCK) != 0) {
        fuse_reply_err(request, EAGAIN);
        return;
    }
    // The loop is single-threaded, so an interrupt cannot have come in since the check;
    // registering after one would call back before this read is queued.
    if (fuse_req_interrupted(request) != 0) {
        fuse_reply_err(request, EINTR);
        return;
    }
    client.pending.push_back({request, size});
    fuse_req_interrupt_func(request, on_read_interrupted, &client);
}

void do_write(fuse_req_t request, fuse_ino_t /*inode*/, const char* data, std::size_t size,
              off_t /*offset*/, fuse_file_info* file) {
    Node& node = *client_of(request, file).node;
    if (!node.plugged) {
        fuse_reply_err(request, ENODEV);
        return;
    }
    if (size < event_size) {
        fuse_reply_err(request, EINVAL);
        return;
    }
    std::vector<input_event> events(size / event_size);
    std::memcpy(events.data(), data, events.size() * event_size);
    deliver(node, events);
    fuse_reply_write(request, events.size() * event_size);
}

void do_ioctl(fuse_req_t request, fuse_ino_t /*inode*/, unsigned int command, void* /*arg*/,
              fuse_file_info* file, unsigned int /*flags*/, const void* in, std::size_t in_size,
              std::size_t out_size) {
    Client& client = client_of(request, file);
    if (!client.node->plugged) {
        fuse_reply_err(request, ENODEV);
        return;
    }
    const std::span<const std::byte> input(static_cast<const std::byte*>(in), in_size);
    const evdev_fs::IoctlAnswer answer =
        evdev_fs::answer_ioctl(client.node->device, command, input);
    if (answer.result < 0) {
        fuse_reply_err(request, -answer.result);
        return;
    }
    if (command == EVIOCSCLOCKID && in_size >= sizeof(int)) {
        int clock = 0;
        std::memcpy(&clock, in, sizeof clock);
        client.clock = clock;
    }
    fuse_reply_ioctl(request, answer.result, answer.out.data(),
                     std::min(answer.out.size(), out_size));
}

void do_poll(fuse_req_t request, fuse_ino_t /*inode*/, fuse_file_info* file,
             fuse_pollhandle* handle) {
    Client& client = client_of(request, file);
    if (handle != nullptr) {
        if (client.poll_handle != nullptr) {
            fuse_pollhandle_destroy(client.poll_handle);
        }
        client.poll_handle = handle;
    }
    if (!client.node->plugged) {
        fuse_reply_poll(request, POLLHUP | POLLERR);
        return;
    }
    unsigned int events = POLLOUT | POLLWRNORM;
    if (client.readable != 0 || evdev_fs::always_readable(client.node->device)) {
        events |= POLLIN | POLLRDNORM;
    }
    fuse_reply_poll(request, events);
}

fuse_lowlevel_ops operations() {
    fuse_lowlevel_ops ops{};
    ops.lookup = do_lookup;
    ops.getattr = do_getattr;
    ops.setattr = do_setattr;
    ops.mknod = do_mknod;
    ops.unlink = do_unlink;
    ops.open = do_open;
    ops.read = do_read;
    ops.write = do_write;
    ops.release = do_release;
    ops.readdir = do_readdir;
    ops.ioctl = do_ioctl;
    ops.poll = do_poll;
    return ops;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fake_input_fs DESCRIPTIONS MOUNTPOINT\n");
        return 2;
    }
    Filesystem fs;
    fs.descriptions = argv[1];
    // Others than root may open the nodes, under the modes the nodes show.
    std::vector<std::string> options = {argv[0], "-o",
                                        "allow_other,default_permissions,fsname=fake_input_fs"};
    std::vector<char*> option_pointers;
    option_pointers.reserve(options.size());
    for (std::string& option : options) {
        option_pointers.push_back(option.data());
    }
    fuse_args args =
        FUSE_ARGS_INIT(static_cast<int>(option_pointers.size()), option_pointers.data());
    const fuse_lowlevel_ops ops = operations();
    fuse_session* session = fuse_session_new(&args, &ops, sizeof ops, &fs);
    if (session == nullptr) {
        return 1;
    }
    int status = 1;
    if (fuse_set_signal_handlers(session) == 0) {
        if (fuse_session_mount(session, argv[2]) == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
            // The loop gives a failure as -errno, an end by a signal as its number: the
            // test's SIGTERM is the ordinary end.
            status = fuse_session_loop(session) < 0 ? 1 : 0;
            fuse_session_unmount(session);
        }
        fuse_remove_signal_handlers(session);
    }
    fuse_session_destroy(session);
    fuse_opt_free_args(&args);
    return status;
}
