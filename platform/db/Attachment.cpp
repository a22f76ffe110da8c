#include "Attachment.h"
#include "AttachmentDependent.h"
#include <algorithm>

namespace fb {
namespace {

void addString(Firebird::IXpbBuilder *builder, Status &status, unsigned char tag, const QString &value)
{
    if (!value.isEmpty())
        builder->insertString(&status, tag, value.toUtf8().constData());
}

// Releases a builder when the scope ends.
struct BuilderGuard
{
    Firebird::IXpbBuilder *builder;
    ~BuilderGuard() { builder->dispose(); }
};

} // namespace

Attachment::Attachment(Client &client)
    : client_(client),
      status_(client, &codec_)
{
}

Attachment::~Attachment()
{
    disconnect();
}

Firebird::IXpbBuilder *Attachment::connectParameters(const ConnectOptions &options)
{
    Firebird::IXpbBuilder *dpb = client_.util()->getXpbBuilder(&status_, Firebird::IXpbBuilder::DPB, nullptr, 0);
    try {
        dpb->insertTag(&status_, isc_dpb_utf8_filename);
        addString(dpb, status_, isc_dpb_user_name, options.user);
        addString(dpb, status_, isc_dpb_password, options.password);
        addString(dpb, status_, isc_dpb_sql_role_name, options.role);
        addString(dpb, status_, isc_dpb_lc_ctype, options.charset);
    } catch (...) {
        dpb->dispose();
        throw;
    }
    return dpb;
}

void Attachment::connect(const ConnectOptions &options)
{
    disconnect();
    TextCodec codec(options.charset);
    Firebird::IXpbBuilder *dpb = connectParameters(options);
    BuilderGuard guard{dpb};
    if (options.forcedWrites)
        dpb->insertInt(&status_, isc_dpb_force_write, *options.forcedWrites ? 1 : 0);
    Firebird::IAttachment *handle = client_.provider()->attachDatabase(
        &status_, options.database.toUtf8().constData(), dpb->getBufferLength(&status_), dpb->getBuffer(&status_));
    codec_ = std::move(codec);
    adopt(handle, options);
}

void Attachment::create(const CreateOptions &options)
{
    disconnect();
    TextCodec codec(options.charset);
    Firebird::IXpbBuilder *dpb = connectParameters(options);
    BuilderGuard guard{dpb};
    dpb->insertInt(&status_, isc_dpb_page_size, options.pageSize);
    dpb->insertInt(&status_, isc_dpb_sql_dialect, 3);
    addString(dpb, status_, isc_dpb_set_db_charset, options.defaultCharset);
    dpb->insertInt(&status_, isc_dpb_force_write, options.forcedWrites.value_or(true) ? 1 : 0);
    Firebird::IAttachment *handle = client_.provider()->createDatabase(
        &status_, options.database.toUtf8().constData(), dpb->getBufferLength(&status_), dpb->getBuffer(&status_));
    codec_ = std::move(codec);
    adopt(handle, options);
}

void Attachment::adopt(Firebird::IAttachment *handle, const ConnectOptions &options)
{
    handle_ = handle;
    options_ = options;
    ++generation_;
}

Firebird::IAttachment *Attachment::handle()
{
    if (!handle_)
        throw Error(QStringLiteral("Нет подключения к базе данных"));
    return handle_;
}

void Attachment::releaseDependents()
{
    // A dependent may unregister itself while releasing; walk a copy.
    const auto dependents = dependents_;
    for (AttachmentDependent *dependent : dependents)
        dependent->releaseBeforeDetach();
}

void Attachment::disconnect()
{
    if (!handle_)
        return;
    releaseDependents();
    Firebird::IAttachment *handle = std::exchange(handle_, nullptr);
    try {
        handle->detach(&status_);
    } catch (const Error &) {
        handle->release(); // broken connection: drop it
    }
}

void Attachment::dropDatabase()
{
    handle();
    releaseDependents();
    handle_->dropDatabase(&status_);
    handle_ = nullptr;
}

void Attachment::addDependent(AttachmentDependent *dependent)
{
    dependents_.push_back(dependent);
}

void Attachment::removeDependent(AttachmentDependent *dependent)
{
    dependents_.erase(std::remove(dependents_.begin(), dependents_.end(), dependent), dependents_.end());
}

} // namespace fb
