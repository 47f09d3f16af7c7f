#include "page_user.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "desktop_probe.h"

namespace tovik::testing {
namespace {

using nlohmann::json;

std::string quoted(const std::string& text) { return json(text).dump(); }

void run(const std::string& command) { (void)command_output(command + " 2>/dev/null"); }

}  // namespace

std::string element(const std::string& selector, const std::string& text) {
  return "[...document.querySelectorAll(" + quoted(selector) +
         ")].find((e) => !e.disabled && e.getClientRects().length > 0 && (" + quoted(text) +
         " === '' || e.textContent.trim() === " + quoted(text) + "))";
}

std::string in_card(const std::string& card, const std::string& selector) {
  return "[...document.querySelectorAll('.card')].find((c) => "
         "c.querySelector('.name')?.firstChild?.textContent "
         "=== " +
         quoted(card) + ")?.querySelector(" + quoted(selector) + ")";
}

std::optional<json> PageUser::read(const std::string& expression) {
  program_.write_line("(() => { const v = (" + expression + "); return v === undefined ? null : v; })()");
  std::optional<std::string> line = program_.read_line_starting("script", 10s);
  if (!line || !line->starts_with("script ")) return std::nullopt;
  return json::parse(line->substr(7), nullptr, false);
}

bool PageUser::wait_for(const std::string& expression, std::chrono::milliseconds timeout) {
  return iterate_until(
      [&] {
        std::optional<json> value = read("!!(" + expression + ")");
        return value && *value == true;
      },
      timeout);
}

std::string PageUser::text(const std::string& selector) {
  std::optional<json> value = read("document.querySelector(" + quoted(selector) + ")?.textContent ?? ''");
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

bool PageUser::click(const std::string& target, std::chrono::milliseconds timeout) {
  // Why a click could not be made, for the failing test's output.
  const auto missed = [&](const char* why) {
    std::fprintf(stderr, "click on %s: %s\n", target.c_str(), why);
    return false;
  };
  if (!wait_for(target + " && !(" + target + ").disabled", timeout)) return missed("not there or disabled");
  std::optional<XWindow> window = program_window(program_.pid());
  if (!window || !window->viewable) return missed("the popup is not on screen");
  // Where the element's middle is, and whether a click there reaches it
  // (nothing covers it and it is inside the visible part).
  const std::string where =
      "(() => { const t = " + target +
      "; const r = t.getBoundingClientRect(); const x = r.left + r.width / 2, y = r.top + "
      "r.height / 2; const hit = document.elementFromPoint(x, y); return [x, y, !!hit && "
      "(hit === t || t.contains(hit)), y < innerHeight / 2]; })()";
  // A few turns of the wheel over the popup bring an element below or above
  // the visible part into view.
  std::optional<json> before;
  for (int turn = 0; turn < 60; ++turn) {
    std::optional<json> at = read(where);
    if (!at || !at->is_array()) return missed("the page did not say where it is");
    // The wheel scrolls smoothly: wait until the element stands still.
    const bool still = before == at;
    before = at;
    if (!still) {
      iterate_for(50ms);
      continue;
    }
    // No --sync on the moves: xdotool then waits up to 15 s for a pointer
    // that is already at the spot to move.
    if ((*at)[2] == true) {
      const int x = window->x + static_cast<int>((*at)[0].get<double>());
      const int y = window->y + static_cast<int>((*at)[1].get<double>());
      run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
      // As a hand does, the press waits until the pointer is seen over the
      // element: a tooltip that the last button left on screen is a window
      // above the popup, and would take the press itself.
      if (!wait_for("(" + target + ").matches(':hover')", 5s)) {
        // It moved before the pointer got there (a card above it closing,
        // say): aim again.
        before.reset();
        continue;
      }
      run("xdotool click 1");
      return true;
    }
    run("xdotool mousemove " + std::to_string(window->x + window->width / 2) + " " +
        std::to_string(window->y + window->height / 2) + " click " + ((*at)[3] == true ? "4" : "5"));
  }
  return missed("it never stood still where a click reaches it");
}

void PageUser::key(const std::string& keys) { run("xdotool key " + keys); }

void PageUser::paste(const std::string& text) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, text.c_str(), -1);
  gtk_clipboard_store(clipboard);
  iterate_for(100ms);
  // xdotool runs while this thread waits for it, so the clipboard's owner
  // (this process) must answer from another: run the command in the
  // background and keep the main context turning until it has ended.
  GPid pid = 0;
  const gchar* argv[] = {"xdotool", "key", "ctrl+v", nullptr};
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                     nullptr, &pid, nullptr)) {
    return;
  }
  bool ended = false;
  g_child_watch_add(
      pid,
      [](GPid child, gint, gpointer done) {
        g_spawn_close_pid(child);
        *static_cast<bool*>(done) = true;
      },
      &ended);
  iterate_until([&] { return ended; }, 10s);
  iterate_for(300ms);  // the page asks for the text after the key arrives
}

}  // namespace tovik::testing
