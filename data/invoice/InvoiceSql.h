#pragma once

// Statements of the invoice imports.
namespace invoice::sql {

// The document, matched on its ID.
extern const char *const kAddNaklad;
// A catalogue name written under its server id; without a name an existing row keeps its own.
extern const char *const kAddTradeName;
extern const char *const kAddTradeIdOnly;
extern const char *const kAddFabrName;
extern const char *const kAddFabrIdOnly;
// Moves the free balance of an existing stock line by the change of its QNT.
extern const char *const kMoveBalance;
// The stock line, matched on its ID.
extern const char *const kAddNakladLine;

}
