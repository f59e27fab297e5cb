/*
 * Holds the built-in style sheet as one string of CSS, compiled into the program so that no file
 * has to be read for it. The header's `extern` declaration must be seen here, because a const
 * array at namespace scope is otherwise private to its file and users of the header would not
 * link.
 */
#include "platform/web/default_style.h"

namespace web {

// Everything up to the closing parenthesis and quote is CSS, so a C++ comment inside would become
// part of the sheet. Margins in em follow the element's own font size: with 16px text around it,
// an h1 is 32px and its 0.67em margin about 21px.
const char kDefaultStyle[] = R"(
html, body, div, p, address, blockquote, center, dl, dt, dd, fieldset, form, h1, h2, h3, h4, h5, h6,
hr, ol, ul, menu, dir, pre, noframes, frameset, frame { display: block; }
head, title, meta, link, style, script, noscript, param { display: none; }
li { display: list-item; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { font-weight: bold; text-align: center; }
img { display: inline-block; }
body { margin: 8px; color: black; }
p, dl, blockquote { margin-top: 1em; margin-bottom: 1em; }
ul, ol { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
dd { margin-left: 40px; }
blockquote { margin-left: 40px; margin-right: 40px; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 0.83em 0; font-weight: bold; }
h4 { margin: 1.12em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: 0.75em; margin: 1.67em 0; font-weight: bold; }
b, strong { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
big { font-size: 1.17em; }
small, sub, sup { font-size: 0.83em; }
center { text-align: center; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
hr { border: 1px inset gray; margin: 0.5em 0; }
a { color: #0000EE; text-decoration: underline; cursor: pointer; }
)";

}  // namespace web
