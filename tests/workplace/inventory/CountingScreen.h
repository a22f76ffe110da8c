#pragma once
#include "data/webservice/BarcodeVariants.h"
#include "workplace/inventory/UFormInventarization.h"

#include <memory>

namespace countingtest {

// The counting screen as the tests use it: editing allowed for user 1, no barcode
// variants from the web service, a size that shows the sheet's columns.
inline std::unique_ptr<TfrmInventarization> makeScreen(fb::Attachment &attachment)
{
    auto form = std::make_unique<TfrmInventarization>(attachment);
    InventarizationLinks links;
    links.canEdit = [] { return true; };
    links.userId = [] { return 1; };
    form->setLinks(links);
    form->setLoadVariants([](const QString &) { return QList<webservice::EanVariant>{}; });
    form->resize(1000, 500);
    return form;
}

}
