// Starts a program on the X display and reports, as one line of JSON, the milliseconds from
// the start to the first drawing into one of its windows (seen through the X Damage
// extension), and its resident memory one second after that drawing. The program is then
// ended. Usage: firstpaint PROGRAM [ARGS...]
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// What the process holds alone: its resident pages that no other process maps (the
// resident figure also counts the pages of libraries and fonts shared with every other
// program that uses them).
long PrivateKiB(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    long total = 0;
    while (std::getline(rollup, line)) {
        if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
            total += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
    }
    return total;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x, &xcb_damage_id);
    if (!ext || !ext->present) {
        std::fprintf(stderr, "the X server has no Damage extension\n");
        return 2;
    }
    xcb_discard_reply(x, xcb_damage_query_version(x, 1, 1).sequence);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    // The program's windows share the resource-id base of its X connection; the first
    // window created after the start is the program's (the window manager creates its
    // frames only when a window is mapped).
    const uint32_t idMask = xcb_get_setup(x)->resource_id_mask;
    bool haveBase = false;
    uint32_t base = 0;
    double paintMs = -1;
    while (paintMs < 0) {
        xcb_generic_event_t* event = xcb_wait_for_event(x);
        if (!event)
            break;
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (!haveBase) {
                base = created->window & ~idMask;
                haveBase = true;
            }
            if (!created->override_redirect && (created->window & ~idMask) == base) {
                xcb_damage_create(x, xcb_generate_id(x), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(x);
            }
        } else if (type == ext->first_event + XCB_DAMAGE_NOTIFY) {
            paintMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        std::free(event);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long rss = ResidentKiB(pid);
    const long privateKiB = PrivateKiB(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(x);
    std::printf("{\"first_paint_ms\": %.1f, \"rss_kib\": %ld, \"private_kib\": %ld}\n", paintMs, rss, privateKiB);
    return paintMs < 0 ? 1 : 0;
}
