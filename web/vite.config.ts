import { defineConfig, type Plugin } from "vitest/config";

// Vite turns index.html into an entry module that only imports the page's
// script, so the script's exports would be dropped. Re-export them instead:
// the binding modules and the page then share the bridge by its own name.
function keepPageExports(): Plugin {
  return {
    name: "tovik-keep-page-exports",
    enforce: "post",
    transform(code, id) {
      if (!id.endsWith("/index.html")) {
        return null;
      }
      return code.replace(/^import ("\/src\/main\.ts")$/m, "export * from $1");
    },
  };
}

export default defineConfig({
  plugins: [keepPageExports()],
  build: {
    // The program serves the files from memory: no source maps, and no
    // preload of the binding modules, which load on first use only.
    sourcemap: false,
    modulePreload: false,
    assetsInlineLimit: 0,
    rolldownOptions: {
      preserveEntrySignatures: "allow-extension",
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: "logic",
          include: ["src/**/*.test.ts", "catalog/**/*.test.ts"],
          environment: "node",
          // Tests of the spine load the page's modules afresh, in a test or
          // its set-up, which takes many seconds on a busy machine; the limits
          // only guard against a hang.
          testTimeout: 90000,
          hookTimeout: 90000,
        },
      },
      {
        extends: true,
        test: {
          name: "browser",
          include: ["tests/**/*.browser.test.ts"],
          environment: "node",
          testTimeout: 60000,
          hookTimeout: 60000,
        },
      },
    ],
  },
});
