/*
 * Puts the template on a loopback server by creating a server database, detaching, and replacing
 * its file with a template copy.
 */
#include "tests/support/schema/ServerTemplate.h"
#include "tests/support/schema/SchemaDatabase.h"

#include <QFile>
#include <stdexcept>

namespace schematest {

ServerTemplate::ServerTemplate(const dbtest::LoopbackServer &server) : database_(std::make_unique<dbtest::ServerDatabase>(server))
{
    database_->attachment().disconnect();
    const QString path = database_->localPath();
    if (!QFile::remove(path) || !QFile::copy(templatePath(), path))
        throw std::runtime_error("cannot put the template database on the server");
    // 0x6666 grants read and write to owner, user, group and others, so the server process can
    // open the copy.
    QFile::setPermissions(path, QFileDevice::Permissions(0x6666));
}

}
