// Takes the README's picture of the popup: the test flavour of tovik on the
// test desktop, its tray icon clicked through a stand-in tray host, the demo
// entered with a click, the popup saved as PNG once its devices and their
// states are in. Run inside scripts/with-desktop.sh, as
// scripts/screenshots.sh does:
//   tovik_popup_screenshot OUT.png [dark]
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop_probe.h"
#include "fake-sni-watcher/fake_sni_watcher.h"
#include "page_user.h"
#include "substitute_cloud.h"

namespace {

using namespace std::chrono_literals;
using namespace tovik::testing;

int fail(const char* why) {
  std::fprintf(stderr, "popup screenshot: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("usage: tovik_popup_screenshot OUT.png [dark]");
  const bool dark = argc > 2 && std::string(argv[2]) == "dark";
  if (!gtk_init_check(nullptr, nullptr)) return fail("no display");
  FakeSniWatcher watcher;
  tovik::SubstituteCloud cloud;
  ScratchHome home;
  if (!watcher.ready()) return fail("no tray host");
  std::vector<std::string> env = program_environment(home, cloud);
  env.emplace_back("LANGUAGE=en");
  if (dark) env.emplace_back("GTK_THEME=Adwaita:dark");
  ChildProcess tovik({TOVIK_PROGRAM}, env);
  if (!watcher.wait_registered(30s)) return fail("no tray icon");
  PageUser user(tovik);
  if (!user.wait_for("document.querySelector('.header h1')")) return fail("the page did not start");
  // Near the right end of a bottom panel, as on most desktops.
  if (!watcher.activate(1840, 1066)) return fail("the tray host could not click the icon");
  if (!user.click(element("button.link", "Just looking? Try the demo with sample devices")))
    return fail("no demo link");
  if (!user.wait_for("document.querySelectorAll('.card').length > 10 && !document.querySelector('.spinning, "
                     ".spinner, .toast')",
                     30s)) {
    return fail("the demo's devices did not settle");
  }
  std::optional<XWindow> window;
  iterate_until(
      [&] {
        window = program_window(tovik.pid());
        return window && window->viewable;
      },
      10s);
  if (!window || !window->viewable) return fail("the popup is not on screen");
  (void)command_output("xdotool mousemove 960 200");  // no hover on the picture
  iterate_for(1s);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), window->x, window->y,
                                               window->width, window->height);
  if (shot == nullptr || !gdk_pixbuf_save(shot, argv[1], "png", nullptr, nullptr)) return fail("cannot save");
  g_object_unref(shot);
  tovik.stop();
  return 0;
}
