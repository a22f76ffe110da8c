#pragma once
// The templates folder: the settings form's "Каталог печатных форм"
// (edtDirForms), default the program folder + "Forms".

#include "platform/sys/ServiceSlot.h"

#include <QString>

class ITemplatesFolderSetting
{
public:
    virtual ~ITemplatesFolderSetting() = default;
    // The text of edtDirForms as it stands.
    virtual QString dirFormsText() const = 0;
};

class DefaultTemplatesFolderSetting final : public ITemplatesFolderSetting
{
public:
    QString dirFormsText() const override;
};

// The settings form puts itself here when it is created.
using TemplatesFolderSlot = sys::ServiceSlot<ITemplatesFolderSetting, DefaultTemplatesFolderSetting>;

namespace reports {

// The templates folder without a trailing path delimiter; a root ("/", "C:\")
// keeps its delimiter.
QString templatesFolder();
// folder + delimiter (when it has none) + fileName.
QString templatePath(const QString &folder, const QString &fileName);

}
