#pragma once

namespace fb {
class Attachment;
}

namespace benchdata {

// Trade names 'Препарат N' (SERVER_ID N, one of 700 MNN names), a maker per
// ten names, one incoming document and `lines` stock lines of 100 units, each with its
// own barcode, spread over the names; each statement committed on its own.
void fillStock(fb::Attachment &db, int lines, int names);

}
