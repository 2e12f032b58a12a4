#include "platform/fltk/accessibility_bus.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::fltk::accessibility {
namespace {

constexpr int kReplyMs = 10000;               // the accessibility service's answer with its address
constexpr auto kAskAgain = std::chrono::seconds(5);  // after a bus that refused or a reply that never came
constexpr int kAttempts = 60;                 // then it gives up (five minutes)

std::mutex found_mutex;
std::optional<std::string> found;

// A private connection, registered on its bus (the Hello that a silent
// listener never answers); nullptr if it cannot be had.
DBusConnection* Connect(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    if (connection && !dbus_bus_register(connection, &error)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }
    dbus_error_free(&error);
    return connection;
}

void Disconnect(DBusConnection* connection) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

// The session's accessibility service, asked for its bus's address.
std::string AskSession(const std::string& session) {
    DBusConnection* connection = Connect(session);
    if (!connection) return {};
    std::string address;
    DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    DBusError error;
    dbus_error_init(&error);
    if (DBusMessage* reply = call ? dbus_connection_send_with_reply_and_block(connection, call, kReplyMs, &error) : nullptr) {
        const char* text = nullptr;
        if (dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text) address = text;
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    if (call) dbus_message_unref(call);
    Disconnect(connection);
    return address;
}

bool Answers(const std::string& address) {
    DBusConnection* connection = Connect(address);
    if (!connection) return false;
    Disconnect(connection);
    return true;
}

void Ask(std::string announced, std::string session, int wake) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The address announced, else (none, or a stale one) the session's word.
        std::string address = announced;
        if (address.empty() || !Answers(address)) address = session.empty() ? "" : AskSession(session);
        if (!address.empty() && Answers(address)) {
            {
                const std::lock_guard<std::mutex> lock(found_mutex);
                found = address;
            }
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(wake, &byte, 1);
            return;
        }
        std::this_thread::sleep_for(kAskAgain);
    }
}

}  // namespace

int FindBus(const std::string& announced, const std::string& session) {
    static std::atomic<bool> asked{false};
    if (asked.exchange(true) || (announced.empty() && session.empty())) return -1;
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) return -1;
    dbus_threads_init_default();
    // Detached: a bus that never answers keeps it waiting until the program
    // ends, which it does not wait for. A system that gives no thread (a
    // process limit, no memory) leaves the program without accessibility,
    // and otherwise as it is.
    try {
        std::thread(Ask, announced, session, wake[1]).detach();
    } catch (const std::system_error&) {
        ::close(wake[0]);
        ::close(wake[1]);
        return -1;
    }
    return wake[0];
}

std::optional<std::string> FoundBus() {
    const std::lock_guard<std::mutex> lock(found_mutex);
    return found;
}

}  // namespace platform::fltk::accessibility
