// Helpers that turn build-time data into C++ source text. Every generator of
// the built-in configuration writes through these, so the output looks alike.
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";

// A C++ string literal. JSON's escapes are valid in C++ as well.
export function cppString(text) {
  return JSON.stringify(text);
}

// A constexpr byte array definition named `name`, 16 bytes to a line.
export function cppBytes(name, bytes) {
  const lines = [];
  for (let i = 0; i < bytes.length; i += 16) {
    lines.push("    " + Array.from(bytes.subarray(i, i + 16), (b) => `0x${b.toString(16).padStart(2, "0")},`).join(" "));
  }
  return `constexpr std::uint8_t ${name}[] = {\n${lines.join("\n")}\n};\n`;
}

// The header every generated file starts with.
export function generatedBanner(source) {
  return `// Generated at build time from ${source}; do not edit.\n`;
}

export function writeOutput(path, contents) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, contents);
}

// Reads --name value pairs from the command line into an object.
export function parseArgs(argv, names) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, "");
    if (!names.includes(name) || i + 1 >= argv.length) {
      throw new Error(`usage: ${names.map((n) => `--${n} <value>`).join(" ")}`);
    }
    args[name] = argv[i + 1];
  }
  for (const name of names) {
    if (args[name] === undefined) {
      throw new Error(`missing --${name}`);
    }
  }
  return args;
}
