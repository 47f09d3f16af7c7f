// Turns config.json into C++ constants, so that the program's configuration is
// complete when it is built and reading it cannot fail at run time. The keys
// of each JSON object are the member names of the C++ record, in the order the
// record declares them: the compiler rejects any other order or a missing name.
import { readFileSync } from "node:fs";
import { cppString, generatedBanner, parseArgs, writeOutput } from "./cpp.mjs";

function cppValue(value, where) {
  if (value === null) {
    return "std::nullopt";
  }
  switch (typeof value) {
    case "string":
      return cppString(value);
    case "boolean":
      return String(value);
    case "number":
      return Number.isInteger(value) ? `${value}.0` : String(value);
    default:
      throw new Error(`${where}: only text, numbers, true, false and null become C++ constants`);
  }
}

function designatedInitializer(record, where) {
  const members = Object.entries(record).map(([key, value]) => `    .${key} = ${cppValue(value, `${where}.${key}`)},`);
  return `{\n${members.join("\n")}\n}`;
}

const args = parseArgs(process.argv.slice(2), ["config", "out"]);
const config = JSON.parse(readFileSync(args.config, "utf8"));

const policy = config.content_security_policy;
if (!Array.isArray(policy) || policy.length === 0 || policy.some((d) => typeof d !== "string" || d.includes(";"))) {
  throw new Error("content_security_policy must list its directives, one text each, without separators");
}

writeOutput(
  args.out,
  `${generatedBanner("config/config.json")}
#include "config/built_in_config.h"

namespace tovik {

constinit const Identity built_in_identity = ${designatedInitializer(config.identity, "identity")};

constinit const WindowConfig built_in_window = ${designatedInitializer(config.window, "window")};

constinit const std::string_view built_in_csp = ${cppString(policy.join("; "))};

}  // namespace tovik
`,
);
