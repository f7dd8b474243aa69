// The autostart entry. The input, as UTF-8, is the program's path. A path is refused exactly
// when the rules below say so, with a reason; any other gives an entry that GLib's desktop
// entry reader (which GNOME's session uses) reads as one [Desktop Entry] group holding just
// the keys written, whose TryExec is the path and whose Exec command, with GLib's own argument
// splitting, starts the path with the one argument "/autorun".

#include "FuzzCheck.h"
#include "shell/AutostartEntry.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <glib.h>

namespace {

// Refused: a path that is not absolute, a control character other than tab, line feed and
// carriage return (C0, DEL), or a % (GLib would look the field code for a program).
bool isRefusedByTheRules(const QString &path) {
    if (!path.startsWith(u'/') || path.contains(u'%'))
        return true;
    for (const QChar c : path)
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.unicode() == 0x7F)
            return true;
    return false;
}

const QStringList &writtenKeys() {
    static const QStringList keys{"Type",
                                  "Name",
                                  "Comment",
                                  "TryExec",
                                  "Exec",
                                  "Icon",
                                  "Terminal",
                                  "NoDisplay",
                                  "StartupNotify",
                                  "X-GNOME-Autostart-enabled",
                                  "X-GNOME-Autostart-Delay",
                                  "X-KDE-autostart-after",
                                  "X-LXQt-Need-Tray"};
    return keys;
}

QStringList takeStrings(gchar **strings) {
    QStringList list;
    for (gchar **s = strings; s && *s; ++s)
        list << QString::fromUtf8(*s);
    g_strfreev(strings);
    return list;
}

QByteArray takeString(gchar *string) {
    const QByteArray bytes = string ? QByteArray(string) : QByteArray("<missing>");
    g_free(string);
    return bytes;
}

void checkEntry(const QString &path, const QByteArray &entry) {
    const auto shown = [&] { return fuzzShow(path) + u'\n' + fuzzShow(entry, 2000); };
    GKeyFile *file = g_key_file_new();
    const bool loaded = g_key_file_load_from_data(file, entry.constData(), gsize(entry.size()),
                                                  G_KEY_FILE_NONE, nullptr);
    if (fuzzRequire(loaded, "GLib reads the entry", shown)) {
        fuzzRequire(takeStrings(g_key_file_get_groups(file, nullptr)) ==
                        QStringList{G_KEY_FILE_DESKTOP_GROUP},
                    "the entry is one [Desktop Entry] group", shown);
        fuzzRequire(takeStrings(g_key_file_get_keys(file, G_KEY_FILE_DESKTOP_GROUP, nullptr,
                                                    nullptr)) == writtenKeys(),
                    "the entry holds the keys written and no other", shown);
        const QByteArray tryExec = takeString(g_key_file_get_string(
            file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, nullptr));
        fuzzRequire(tryExec == path.toUtf8(), "TryExec is the path",
                    [&] { return shown() + QStringLiteral("\nTryExec ") + fuzzShow(tryExec); });
        const QByteArray exec = takeString(g_key_file_get_string(
            file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr));
        // No % at all, so no field code: GLib's launch splits the line as it stands.
        fuzzRequire(!exec.contains('%'), "the Exec line holds no field code", shown);
        gchar **argv = nullptr;
        const bool split = g_shell_parse_argv(exec.constData(), nullptr, &argv, nullptr);
        const QStringList arguments = takeStrings(split ? argv : nullptr);
        fuzzRequire(split && arguments == QStringList{path, QStringLiteral("/autorun")},
                    "the Exec line starts the path with /autorun", [&] {
                        return shown() + QStringLiteral("\nExec ") + fuzzShow(exec) +
                               QStringLiteral(" split as ") +
                               fuzzShow(arguments.join(QStringLiteral("|")));
                    });
        const QByteArray name = takeString(g_key_file_get_string(
            file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME, nullptr));
        fuzzRequire(name == "Vantiro Viewer", "the name stays the program's", shown);
    }
    g_key_file_free(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString path = decoder.decode(input);
    const QString refusal = AutostartEntry::refusal(path);
    fuzzRequire(refusal.isEmpty() != isRefusedByTheRules(path),
                "a path is refused exactly by the rules, with a reason",
                [&] { return fuzzShow(path) + QStringLiteral(" refusal: ") + refusal; });
    if (refusal.isEmpty())
        checkEntry(path, AutostartEntry::entryText(path));
    return 0;
}
