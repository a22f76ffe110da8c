#pragma once
namespace fb {
class Attachment;
}

// Makes the demo's tables in an empty database: TBL_GRID_PARAMS and a goods
// list DEMO_GOODS of `rows` rows.
void createDemoGoods(fb::Attachment &db, int rows);

// The select the demo list shows.
extern const char *const kDemoGoodsSelect;
