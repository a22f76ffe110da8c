#pragma once

// Statements of the invoice imports.
namespace invoicesql {

// The document, matched on its ID.
extern const char *const kAddNaklad;
// One line of a file in one call: its two catalogue names (TRADE_MODE and FABR_MODE:
// 0 leaves the name alone, 1 writes it under its server id, 2 adds the id alone when
// no row has it, so a line without the name never blanks one), the free balance
// moved by the change of an existing line's QNT, and the stock line matched on its ID.
extern const char *const kStoreLine;

}
