// Writes the Windows resource script of the program file from config.json:
// the version resource, the application manifest and the icon group 32512
// (IDI_APPLICATION, the icon Windows shows for the program and that the
// program loads as its windows' default icon).
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { generatedBanner, parseArgs, writeOutput } from "./cpp.mjs";

const args = parseArgs(process.argv.slice(2), ["config", "icon", "out"]);
const config = JSON.parse(readFileSync(args.config, "utf8"));
const packaging = config.windows_packaging;
const resource = packaging.version_resource;
// The program's version stands once, in the identity; the resource's
// version texts and numbers follow it (0.2.0 gives "0.2.0" and 0,2,0,0).
const version = { ...resource, FileVersion: config.identity.version, ProductVersion: config.identity.version };
const numericVersion = [...config.identity.version.split(".").map(Number), 0];

// A resource script string: quotes doubled, as rc and windres read them.
const rcString = (text) => `"${String(text).replace(/"/g, '""')}"`;
const numeric = (parts) => {
  if (!Array.isArray(parts) || parts.length !== 4 || parts.some((n) => !Number.isInteger(n) || n < 0 || n > 65535)) {
    throw new Error("a numeric version has four parts of 0 to 65535");
  }
  return parts.join(",");
};
const [language, codePage] = resource.translation;
const hex4 = (n) => n.toString(16).padStart(4, "0");
const strings = ["CompanyName", "FileDescription", "FileVersion", "ProductName", "ProductVersion"];

writeOutput(
  args.out,
  `${generatedBanner("config/config.json")}
${packaging.icon_group.id} ICON ${rcString(resolve(args.icon))}

// CREATEPROCESS_MANIFEST_RESOURCE_ID of type RT_MANIFEST
1 24 ${rcString(resolve(args.config, "..", packaging.manifest))}

1 VERSIONINFO
FILEVERSION ${numeric(numericVersion)}
PRODUCTVERSION ${numeric(numericVersion)}
FILEFLAGSMASK 0x3f
FILEFLAGS 0x0
FILEOS 0x40004
FILETYPE 0x1
FILESUBTYPE 0x0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "${hex4(language)}${hex4(codePage)}"
    BEGIN
${strings.map((name) => `      VALUE "${name}", ${rcString(version[name])}`).join("\n")}
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x${hex4(language)}, ${codePage}
  END
END
`,
);
