/*
 * Manages one database connection. Connect and create build a parameter block, take the database's
 * lock-folder guard and call the provider, then adopt the handle, options and guard together and
 * bump the generation. Dependents form a doubly linked list through their own previous_ and next_
 * fields. Disconnect and dropDatabase tell each dependent to release before the handle ends, then
 * report the attachment closed and drop the guard.
 */
#include "platform/db/Attachment.h"
#include "platform/db/AttachmentDependent.h"
#include "platform/db/EngineRoot.h"
#include "platform/db/OpenAttachments.h"
#include "platform/db/ParameterBlock.h"
#include "platform/db/SignalKeeper.h"
#include <QFile>

namespace fb {

Attachment::Attachment(Client &client) : client_(client), status_(client, &codec_) {}

Attachment::~Attachment() { disconnect(); }

ParameterBlock Attachment::connectParameters(const ConnectOptions &options)
{
    ParameterBlock dpb(client_, status_, Firebird::IXpbBuilder::DPB);
    dpb.tag(isc_dpb_utf8_filename);
    const std::pair<unsigned char, const QString *> texts[] = {
        {isc_dpb_user_name, &options.user},
        {isc_dpb_password, &options.password},
        {isc_dpb_sql_role_name, &options.role},
        {isc_dpb_lc_ctype, &options.charset},
    };
    for (const auto &[tag, value] : texts) {
        // Empty texts are left out of the block, so an empty role or password sends no tag at all.
        if (!value->isEmpty())
            dpb.text(tag, *value);
    }
    return dpb;
}

void Attachment::connect(const ConnectOptions &options)
{
    // Any current connection is detached first, releasing its dependents and guard, before the new
    // guard is taken.
    disconnect();
    // The codec is built here but moved into codec_ only after the provider call returns, so a
    // throw before then leaves codec_ as it was.
    TextCodec codec(options.charset);
    LockFolderGuard guard = LockFolderGuard::forDatabase(options.database, EngineRoot::lockFolder(), false);
    ParameterBlock dpb = connectParameters(options);
    if (options.forcedWrites)
        dpb.number(isc_dpb_force_write, *options.forcedWrites ? 1 : 0);
    Firebird::IAttachment *handle = nullptr;
    {
        SignalKeeper keeper;
        handle = client_.provider()->attachDatabase(&status_, options.database.toUtf8().constData(), dpb.length(), dpb.data());
    }
    codec_ = std::move(codec);
    adopt(handle, options, std::move(guard));
}

void Attachment::create(const CreateOptions &options)
{
    disconnect();
    TextCodec codec(options.charset);
    LockFolderGuard guard = LockFolderGuard::forDatabase(options.database, EngineRoot::lockFolder(), true);
    ParameterBlock dpb = connectParameters(options);
    dpb.number(isc_dpb_page_size, options.pageSize).number(isc_dpb_sql_dialect, 3);
    if (!options.defaultCharset.isEmpty())
        dpb.text(isc_dpb_set_db_charset, options.defaultCharset);
    // Unlike connect, create always sends forced writes, and an unset option counts as on.
    dpb.number(isc_dpb_force_write, options.forcedWrites.value_or(true) ? 1 : 0);
    Firebird::IAttachment *handle = nullptr;
    {
        SignalKeeper keeper;
        handle = client_.provider()->createDatabase(&status_, options.database.toUtf8().constData(), dpb.length(), dpb.data());
    }
    codec_ = std::move(codec);
    adopt(handle, options, std::move(guard));
}

void Attachment::adopt(Firebird::IAttachment *handle, const ConnectOptions &options, LockFolderGuard guard)
{
    handle_.reset(handle);
    // A null handle is still adopted: options, guard and generation change while the attachment
    // stays disconnected.
    if (handle_)
        OpenAttachments::opened(this);
    guard_ = std::move(guard);
    options_ = options;
    ++generation_;
}

Firebird::IAttachment *Attachment::handle()
{
    if (!handle_)
        throw Error(QStringLiteral("Нет подключения к базе данных"));
    return handle_.get();
}

bool Attachment::forcedWrites()
{
    const unsigned char items[] = {isc_info_forced_writes, isc_info_end};
    unsigned char reply[16] = {};
    handle()->getInfo(&status_, sizeof items, items, sizeof reply, reply);
    if (reply[0] != isc_info_forced_writes)
        throw Error(QStringLiteral("Нет сведений о записи на диск базы данных"));
    // A little-endian length of two bytes, then the value of that many bytes.
    const unsigned length = unsigned(reply[1]) | unsigned(reply[2]) << 8;
    bool on = false;
    // Any nonzero value byte means on, and the 3 + i bound keeps a long claimed length inside the
    // 16-byte reply. For example, length bytes 4,0 followed by 1,0,0,0 give true.
    for (unsigned i = 0; i < length && 3 + i < sizeof reply; ++i)
        on = on || reply[3 + i] != 0;
    return on;
}

void Attachment::releaseDependents()
{
    // A dependent may leave the list while releasing: the next one is taken first.
    for (AttachmentDependent *dependent = firstDependent_, *next = nullptr; dependent; dependent = next) {
        next = dependent->next_;
        dependent->releaseBeforeDetach();
    }
}

void Attachment::disconnect()
{
    if (!handle_)
        return;
    // Dependents hold engine handles of this attachment, so they must let go before the detach.
    releaseDependents();
    handle_.endOrDrop([this](Firebird::IAttachment *attachment) { attachment->detach(&status_); });
    OpenAttachments::closed(this);
    guard_.release();
}

void Attachment::dropDatabase()
{
    // This call is made only for its check: it throws when not connected, before any dependent is
    // touched.
    handle();
    releaseDependents();
    handle_.end([this](Firebird::IAttachment *attachment) { attachment->dropDatabase(&status_); });
    OpenAttachments::closed(this);
    // The guard file is removed only when this attachment held the guard, which is the case for a
    // local file.
    if (guard_.held())
        QFile::remove(LockFolderGuard::guardFilePath(options_.database));
    guard_.release();
}

void Attachment::addDependent(AttachmentDependent *dependent) noexcept
{
    dependent->previous_ = lastDependent_;
    dependent->next_ = nullptr;
    (lastDependent_ ? lastDependent_->next_ : firstDependent_) = dependent;
    lastDependent_ = dependent;
}

void Attachment::removeDependent(AttachmentDependent *dependent) noexcept
{
    (dependent->previous_ ? dependent->previous_->next_ : firstDependent_) = dependent->next_;
    (dependent->next_ ? dependent->next_->previous_ : lastDependent_) = dependent->previous_;
    // Clearing both links lets the same object join a list again later.
    dependent->previous_ = dependent->next_ = nullptr;
}

} // namespace fb
