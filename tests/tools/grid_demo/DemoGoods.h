#pragma once
namespace fb {
class Attachment;
}

// Makes the program's schema in an empty database, with its own scripts.
void createProgramSchema(fb::Attachment &db);
// Adds the goods list DEMO_GOODS of `rows` rows.
void createDemoGoods(fb::Attachment &db, int rows);

// The select the demo list shows.
extern const char *const kDemoGoodsSelect;
