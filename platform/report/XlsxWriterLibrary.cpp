/*
 * Loads libxlsxwriter once, on the first call to instance, and binds the five functions the export
 * uses. The versioned soname is tried before the plain one. RTLD_DEEPBIND makes the library
 * resolve symbols from itself first.
 */
#include "platform/report/XlsxWriterLibrary.h"
#include <dlfcn.h>

namespace report {

const XlsxWriterLibrary &XlsxWriterLibrary::instance()
{
    static const XlsxWriterLibrary library;
    return library;
}

XlsxWriterLibrary::XlsxWriterLibrary()
{
    for (const char *name : {"libxlsxwriter.so.4", "libxlsxwriter.so"}) {
        m_handle = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (m_handle)
            break;
    }
    auto bind = [this](auto &fn, const char *symbol) {
        // A symbol that cannot be found closes the library. The binds after it are then skipped,
        // isLoaded reports false and the error text is set.
        if (m_handle && !(fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(m_handle, symbol)))) {
            dlclose(m_handle);
            m_handle = nullptr;
        }
    };
    bind(workbook_new, "workbook_new");
    bind(workbook_add_worksheet, "workbook_add_worksheet");
    bind(worksheet_write_string, "worksheet_write_string");
    bind(worksheet_write_number, "worksheet_write_number");
    bind(workbook_close, "workbook_close");
    if (!m_handle)
        m_error = QStringLiteral("Не найдена библиотека libxlsxwriter для выгрузки в Excel");
}

} // namespace report
