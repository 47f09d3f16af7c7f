// The translation table of the page: every fixed text in English, Spanish and
// Japanese. The English text is the row's key, so code and data stay in English
// and a lookup happens only when another language is shown.
import table from "./translations.json";

/** One row of the table: the English key, then its Spanish and Japanese texts. */
export type TranslationRow = readonly [en: string, es: string, ja: string];

// The data checks hold every row to three texts; this only gives them their names.
export const Translations: readonly TranslationRow[] = table.map(([en, es, ja]): TranslationRow => [en, es, ja]);

/** Every English key of the table, for data checks elsewhere (the catalog's labels). */
export const translationKeys: ReadonlySet<string> = new Set(Translations.map(([en]) => en));
