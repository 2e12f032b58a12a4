// FLTK 1.4 draws text with Pango, whose fonts are read by a worker thread of
// its own, made with GLib's g_thread_new: where no thread can be made (a low
// limit of processes or of memory) GLib aborts the program with a core, and
// without the worker there is no text. The program's definition of
// g_thread_new comes first for the libraries' calls: when that thread cannot
// be made, the program ends in one line of its own, status 1. Every other
// thread is made, or refused, by GLib as before.
#include <dlfcn.h>
#include <glib.h>

#include <cstdio>
#include <cstring>

#include "platform/fltk/x_session.h"

extern "C" GThread* g_thread_new(const gchar* name, GThreadFunc func, gpointer data) {
    using New = GThread* (*)(const gchar*, GThreadFunc, gpointer);
    static const New real = reinterpret_cast<New>(::dlsym(RTLD_NEXT, "g_thread_new"));
    if (!name || std::strcmp(name, "[pango] fontconfig") != 0) return real(name, func, data);
    if (GThread* thread = g_thread_try_new(name, func, data, nullptr)) return thread;
    std::fprintf(stderr,
                 "%s: cannot start a thread for the toolkit's text (the limit of processes, ulimit -u, or of "
                 "memory is too low). Raise the limit and try again.\n",
                 platform::fltk::session::Id());
    platform::fltk::session::End(1);
}
