// What the about block says of the product.
// The program's identity stands once, in the built-in configuration.
import { identity } from "../../config/config.json";

export const productName: string = identity.product_name;
export const productVersion: string = identity.version;
/** The product's web page, opened from the about block. */
export const productPage = "https://tovik.app/";
