#include "lib/shell/bridge_script.h"

namespace tovik {
namespace {

// A rejection that is a CommandError's JSON text reaches the page as the
// parsed object, any other as the text.
constexpr std::string_view script_template = R"JS((() => {
  const key = "@KEY@";
  const post = @TRANSPORT@;
  const rejection = (error) => {
    const text = typeof error === "string" ? error : String(error && error.message !== undefined ? error.message : error);
    try {
      const value = JSON.parse(text);
      if (value !== null && typeof value === "object" && "code" in value && "kind" in value && "message" in value) {
        return value;
      }
    } catch {}
    return text;
  };
  const invoke = (command, args) => {
    try {
      return post({ key, command, args: args === undefined ? {} : args }).catch((error) => {
        throw rejection(error);
      });
    } catch (error) {
      return Promise.reject(rejection(error));
    }
  };
  Object.defineProperty(window, "__TOVIK_BRIDGE__", {
    value: Object.freeze({ invoke, storageWritable: @STORAGE_WRITABLE@ }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";

void replace(std::string& text, std::string_view marker, std::string_view value) {
  text.replace(text.find(marker), marker.size(), value);
}

}  // namespace

std::string bridge_script(std::string_view invoke_key, bool storage_writable, std::string_view transport) {
  std::string script(script_template);
  // The transport goes in last, so that no text of it is taken for a
  // marker.
  replace(script, "@KEY@", invoke_key);
  replace(script, "@STORAGE_WRITABLE@", storage_writable ? "true" : "false");
  replace(script, "@TRANSPORT@", transport);
  return script;
}

}  // namespace tovik
