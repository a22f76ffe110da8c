/*
 * Loads each client library once per resolved file name into a process-wide map guarded by a
 * mutex. Each load resolves the master, provider and util interfaces, plus the SQL code and state
 * functions when the library exports them. errorFrom turns a status into fb::Error with decoded
 * text, gds codes, SQL code and SQL state.
 */
#include "platform/db/Client.h"
#include "platform/db/Decimal.h"
#include "platform/db/EngineRoot.h"
#include "platform/db/TextCodec.h"
#include <QFile>
#include <QStringDecoder>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>

namespace fb {
namespace {

std::mutex clientsMutex;
std::map<QString, std::unique_ptr<Client>> &clients()
{
    static std::map<QString, std::unique_ptr<Client>> all;
    return all;
}

std::vector<std::intptr_t> gdsCodes(const intptr_t *vector)
{
    std::vector<std::intptr_t> codes;
    while (vector && *vector != isc_arg_end) {
        const intptr_t kind = vector[0];
        if (kind == isc_arg_gds)
            codes.push_back(vector[1]);
        // A cstring argument takes three slots (kind, length, pointer), while every other kind
        // takes two.
        vector += (kind == isc_arg_cstring) ? 3 : 2;
    }
    return codes;
}

// The engine sends texts of user exceptions and object names in the connection's
// character set; its own messages are ASCII.
QString decodeMessage(const QByteArray &bytes, TextCodec *codec)
{
    if (codec)
        return codec->decode(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are read as Latin-1, so every byte still maps to a character.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

QString Client::libraryFileName(const QString &libraryName)
{
    const QString name = libraryName.trimmed();
    // For example, "gds32.dll", "FBCLIENT.DLL" and a blank name all map to the default library.
    if (name.isEmpty() || name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        return QStringLiteral("libfbclient.so.2");
    return name;
}

Client &Client::load(const QString &libraryName)
{
    const QString fileName = libraryFileName(libraryName);
    std::lock_guard lock(clientsMutex);
    auto &all = clients();
    auto found = all.find(fileName);
    if (found != all.end())
        return *found->second;

    registerDecimalMetaType();
    EngineRoot::prepare();
    // RTLD_NOW resolves every symbol at load time, so a broken library fails here rather than at
    // its first call.
    void *library = ::dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        throw Error(QStringLiteral("Не удалось загрузить клиентскую библиотеку %1: %2").arg(fileName, QString::fromLocal8Bit(::dlerror())));
    // The Client is constructed before it is inserted, so if the constructor throws, nothing is
    // stored in the map.
    std::unique_ptr<Client> client(new Client(library, fileName));
    return *all.emplace(fileName, std::move(client)).first->second;
}

Client::Client(void *library, const QString &path) : library_(library), libraryPath_(path)
{
    using MasterFn = Firebird::IMaster *(*)();
    auto getMaster = reinterpret_cast<MasterFn>(::dlsym(library_, "fb_get_master_interface"));
    if (!getMaster)
        throw Error(QStringLiteral("Библиотека %1 не является клиентом Firebird 3").arg(path));
    master_ = getMaster();
    provider_ = master_->getDispatcher();
    util_ = master_->getUtilInterface();
    // Both exports are optional; when one is missing, errorFrom reports SQL code 0 or an empty
    // state.
    sqlCode_ = reinterpret_cast<SqlCodeFn>(::dlsym(library_, "isc_sqlcode"));
    sqlState_ = reinterpret_cast<SqlStateFn>(::dlsym(library_, "fb_sqlstate"));
}

Error Client::errorFrom(Firebird::IStatus *status, TextCodec *codec) const
{
    QByteArray text(4096, '\0');
    const unsigned length = util_->formatStatus(text.data(), unsigned(text.size()), status);
    // formatStatus may report more than fits, so the length is clamped to the 4096-byte buffer.
    text.truncate(int(qMin<unsigned>(length, unsigned(text.size()))));
    const intptr_t *vector = status->getErrors();
    const int sqlCode = sqlCode_ ? sqlCode_(vector) : 0;
    QString sqlState;
    if (sqlState_) {
        // Six zeroed bytes hold five state characters and a terminator.
        char state[6] = {};
        sqlState_(state, vector);
        sqlState = QString::fromLatin1(state, 5);
    }
    return Error(decodeMessage(text.trimmed(), codec), gdsCodes(vector), sqlCode, sqlState);
}

} // namespace fb
