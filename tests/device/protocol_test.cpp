// Datagrams, discovery replies, file rules of the locator and key table: pure functions, as tables.
#include "device/datagram.h"
#include "device/device_error.h"
#include "device/device_interface.h"
#include "device/discovery_addresses.h"
#include "device/locator_buttons.h"
#include "device/remote_files.h"
#include "device/rt4410_keys.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Each int is cut to a char, so a value such as 0xE9 becomes a byte with the high bit set.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// A reply as the analyzer sends it: command word, length byte at 4, name from byte 8.
QByteArray Reply(int length, const QByteArray& name)
{
    // The command word 3 and the length byte at offset 4 are followed by four zero bytes, so the
    // name starts at byte 8.
    return Bytes({3, 0, 0, 0, length, 0, 0, 0}) + name;
}

TEST(DeviceDatagram, CommandsAreThreeLittleEndianWords)
{
    // Each command is three 4-byte little-endian words: the command, the length 4, and an
    // argument. Discovery uses 3, the screen request 2 and a key press 1, with the key code as the
    // argument.
    EXPECT_EQ(VDatagram::Discovery(), Bytes({3, 0, 0, 0, 4, 0, 0, 0, 100, 0, 0, 0}));
    EXPECT_EQ(VDatagram::ScreenRequest(), Bytes({2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(VDatagram::KeyPress(0x2C), Bytes({1, 0, 0, 0, 4, 0, 0, 0, 0x2C, 0, 0, 0}));
    EXPECT_EQ(VDatagram::KeyPress(255), Bytes({1, 0, 0, 0, 4, 0, 0, 0, 255, 0, 0, 0}));
    // Key codes outside 0 to 255 do not fit one byte of the argument, so KeyPress throws.
    EXPECT_THROW(VDatagram::KeyPress(256), VConversionError);
    EXPECT_THROW(VDatagram::KeyPress(-1), VConversionError);
}

TEST(DeviceDatagram, DiscoveryReplies)
{
    struct Case {
        const char* what;
        QByteArray datagram;
        std::optional<QString> name;
    };
    // The name is read from byte 8, up to n + 1 bytes, and stops at the first NUL. For example,
    // Reply(3, "ABCDEFGH") reads 4 bytes and gives "ABCD". When fewer than n bytes follow, there
    // is no name at all, so 200 bytes against a length of 255 fail. Each high byte becomes U+00FF.
    const Case cases[] = {
        {"name with its NUL", Reply(5, QByteArray("ABCDE\0", 6)), QStringLiteral("ABCDE")},
        {"NUL ends the name early", Reply(5, QByteArray("AB\0DE\0", 6)), QStringLiteral("AB")},
        {"n + 1 bytes without NUL", Reply(5, "ABCDEF"), QStringLiteral("ABCDEF")},
        {"exactly n bytes", Reply(5, "ABCDE"), QStringLiteral("ABCDE")},
        {"overlong: bytes past n + 1 unread", Reply(3, "ABCDEFGH"), QStringLiteral("ABCD")},
        {"high bytes read as U+00FF", Reply(3, Bytes({'a', 0xE9, 0x80, 0})), QStringLiteral("a\u00ff\u00ff")},
        {"empty name", Reply(0, QByteArray("\0", 1)), QString()},
        {"shorter than n says", Reply(10, "ABC"), std::nullopt},
        {"length 255, 200 bytes", Reply(255, QByteArray(200, 'x')), std::nullopt},
        {"no length byte", Bytes({3, 0, 0, 0}), std::nullopt},
        {"empty datagram", QByteArray(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VDatagram::ParseDiscoveryReply(c.datagram), c.name) << c.what;
}

TEST(DeviceDatagram, DiscoveryListKeepsOneRowPerAddressAndStaysBounded)
{
    VDiscoveryList list;
    // Add returns true only when the address is new.
    EXPECT_TRUE(list.Add({QStringLiteral("A"), QHostAddress(QStringLiteral("10.0.0.5")), 3527}));
    // The same analyzer heard through a second interface, and an IPv4-mapped form of it.
    EXPECT_FALSE(list.Add({QStringLiteral("A"), QHostAddress(QStringLiteral("10.0.0.5")), 3527}));
    // The IPv4-mapped IPv6 form counts as the same address as the plain IPv4 form.
    EXPECT_FALSE(list.Add({QStringLiteral("A"), QHostAddress(QStringLiteral("::ffff:10.0.0.5")), 3527}));
    EXPECT_TRUE(list.Add({QStringLiteral("B"), QHostAddress(QStringLiteral("10.0.0.6")), 3527}));
    // Ten thousand distinct addresses fill the list. It stops at kMaxDevices and keeps the
    // earliest entries, so "A" stays first.
    for (quint32 i = 0; i < 10000; ++i)
        list.Add({QStringLiteral("flood"), QHostAddress(0x0A010000u + i), 3527});
    EXPECT_EQ(list.Devices().size(), VDiscoveryList::kMaxDevices);
    EXPECT_EQ(list.Devices().at(0).name, QStringLiteral("A"));
    list.Clear();
    EXPECT_TRUE(list.Devices().isEmpty());
}

TEST(DeviceRemoteFiles, SizeTexts)
{
    // Below 1024 the size is shown in plain bytes. Larger sizes are divided down and rounded down:
    // 1048575 / 1024 gives 1023 kB. MB is the largest unit, so 5 << 40 bytes shows as 5 * 1024 *
    // 1024 = 5242880 MB.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0"},          {812, "812"},           {1023, "1023"},     {1024, "1 kB"}, {655360, "640 kB"},
        {1048575, "1023 kB"}, {1048576, "1 MB"}, {12LL * 1048576 + 5, "12 MB"}, {5LL << 40, "5242880 MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(VRemoteFiles::SizeText(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(DeviceRemoteFiles, NamesThatMayBecomeLocalPaths)
{
    // A leading dot and an inner ".." are accepted. Names are rejected if they are empty, are "."
    // or "..", contain a slash or backslash, or contain control characters, including DEL and
    // U+0085.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("REC001.PQA"), true},
        {QStringLiteral("REC 0001.pqa"), true},
        {QStringLiteral(".hidden"), true},
        {QStringLiteral("a..b"), true},
        {QStringLiteral("Mediç\u00e3o.csv"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../x.pqa"), false},
        {QStringLiteral("sub/x.pqa"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("..\\x.pqa"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a\tb"), false},
        {QStringLiteral("a\u007fb"), false},
        {QStringLiteral("a\u0085b"), false},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(VRemoteFiles::IsSafeName(name), safe) << name.toStdString();
        // For an accepted name, LocalPath joins the folder and the name with one slash. For a
        // rejected name it throws, even with a trailing slash on the folder.
        if (safe)
            EXPECT_EQ(VRemoteFiles::LocalPath(QStringLiteral("/tmp/dl"), name), QStringLiteral("/tmp/dl/") + name);
        else
            EXPECT_THROW(VRemoteFiles::LocalPath(QStringLiteral("/tmp/dl/"), name), VDeviceError) << name.toStdString();
    }
}

TEST(DeviceRemoteFiles, OpenableFilesAndSaveDialogRules)
{
    // The extension match ignores case, and a bare "csv" has no extension. "x.csv.bak" counts as
    // openable, so the rule is not decided by the last extension alone.
    for (const auto& [name, openable] : {std::pair{"data.csv", true}, std::pair{"REC001.PQA", true},
                                         std::pair{"rec.Pqa", true}, std::pair{"photo.bmp", false},
                                         std::pair{"csv", false}, std::pair{"x.csv.bak", true}})
        EXPECT_EQ(VRemoteFiles::IsOpenableFile(QString::fromLatin1(name)), openable) << name;

    // Filter indexes 1, 2 and 3 stand for csv, bmp and pqa in any case. Other extensions give no
    // index, which value_or turns into 0.
    for (const auto& [ext, index] : {std::pair{".csv", 1}, std::pair{".CSV", 1}, std::pair{".Bmp", 2},
                                     std::pair{".pqa", 3}, std::pair{".PQA", 3}, std::pair{".txt", 0}, std::pair{"", 0}})
        EXPECT_EQ(VRemoteFiles::SaveFilterIndex(QString::fromLatin1(ext)).value_or(0), index) << ext;

    // Extension returns the last dot and what follows it, with the case kept. A name without a dot
    // gives an empty string.
    EXPECT_EQ(VRemoteFiles::Extension(QStringLiteral("REC001.PQA")), QStringLiteral(".PQA"));
    EXPECT_EQ(VRemoteFiles::Extension(QStringLiteral("a.tar.gz")), QStringLiteral(".gz"));
    EXPECT_EQ(VRemoteFiles::Extension(QStringLiteral("README")), QString());

    const QString folder = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/chosen"));
    struct Case {
        const char* chosen;
        const char* remote;
        const char* saved;
    };
    // SavePath gives the chosen name the remote file's extension. x.txt with REC001.PQA becomes
    // x.PQA, and x becomes x.PQA. A name already ending in the remote extension is kept. A remote
    // name without an extension removes the chosen one, so y.pqa becomes y.
    for (const Case& c : {Case{"x.txt", "REC001.PQA", "x.PQA"}, Case{"x", "REC001.PQA", "x.PQA"},
                          Case{"my.rec.csv", "data.csv", "my.rec.csv"}, Case{"y.pqa", "README", "y"}}) {
        EXPECT_EQ(VRemoteFiles::SavePath(folder + QLatin1Char('/') + QLatin1String(c.chosen), QString::fromLatin1(c.remote)),
                  folder + QLatin1Char('/') + QLatin1String(c.saved))
            << c.chosen;
    }
    // A remote extension cannot lead out of the chosen folder.
    EXPECT_THROW(VRemoteFiles::SavePath(folder + QStringLiteral("/x.txt"), QStringLiteral("evil./../../etc")), VDeviceError);
}

TEST(DeviceRemoteFiles, ListingAndMdtmTimes)
{
    // now is fixed so the choice of year does not depend on the real date.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    struct Case {
        const char* text;
        QDateTime expected;
    };
    // A time without a year takes the year of now, unless it falls more than a day ahead of now,
    // in which case the year before is used. So Mar 11 09:00, 21 h ahead, stays in 2026. Two-digit
    // years map 25 to 2025 and 99 to 1999. Bad months, impossible dates and empty text give an
    // invalid QDateTime.
    const Case cases[] = {
        {"Mar 10 05:40", QDateTime(QDate(2026, 3, 10), QTime(5, 40))},
        {"Dec 24 18:05", QDateTime(QDate(2025, 12, 24), QTime(18, 5))}, // ahead of now: last year
        {"Mar 11 09:00", QDateTime(QDate(2026, 3, 11), QTime(9, 0))},   // within a day: clocks differ
        {"Jan  5  2024", QDateTime(QDate(2024, 1, 5), QTime(0, 0))},
        {"12-13-25  05:40PM", QDateTime(QDate(2025, 12, 13), QTime(17, 40))},
        {"01-02-99  12:10AM", QDateTime(QDate(1999, 1, 2), QTime(0, 10))},
        {"Foo 10 05:40", QDateTime()},
        {"Feb 30  2024", QDateTime()},
        {"", QDateTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VRemoteFiles::ParseListingTime(QString::fromLatin1(c.text), now), c.expected) << c.text;

    // MDTM times are read as UTC, and any fraction after the seconds is ignored.
    EXPECT_EQ(VRemoteFiles::ParseMdtm(QStringLiteral("20261213054023")),
              QDateTime(QDate(2026, 12, 13), QTime(5, 40, 23), Qt::UTC));
    EXPECT_EQ(VRemoteFiles::ParseMdtm(QStringLiteral("20261213054023.123")).time(), QTime(5, 40, 23));
    // Month 13 is invalid, and so is an error reply in place of a time.
    EXPECT_FALSE(VRemoteFiles::ParseMdtm(QStringLiteral("20261313054023")).isValid());
    EXPECT_FALSE(VRemoteFiles::ParseMdtm(QStringLiteral("550 no")).isValid());
}

TEST(DeviceLocatorButtons, ThreeOperations)
{
    using B = VLocatorButtons;
    // The arguments follow the member order: search, connect, disconnect, fileRefresh, download,
    // openFile, remoteControl.
    auto state = [](bool s, bool c, bool d, bool r, bool dl, bool o, bool rc) { return B{s, c, d, r, dl, o, rc}; };
    auto same = [](const B& a, const B& b) {
        return a.search == b.search && a.connect == b.connect && a.disconnect == b.disconnect && a.fileRefresh == b.fileRefresh &&
               a.download == b.download && a.openFile == b.openFile && a.remoteControl == b.remoteControl;
    };
    const B all = state(true, true, true, true, true, true, true);

    B b = all;
    VLocatorButtonRules::Searching(b);
    EXPECT_TRUE(same(b, state(false, false, false, false, false, false, false)));

    struct Case {
        bool selected, openable, remote;
        B expected;
    };
    // After Connected, search, disconnect and fileRefresh are on and connect is off. Download
    // follows selected, openFile is on only in the case where openable is true, and remoteControl
    // follows remote.
    for (const Case& c : {Case{false, false, true, state(true, false, true, true, false, false, true)},
                          Case{true, false, true, state(true, false, true, true, true, false, true)},
                          Case{true, true, false, state(true, false, true, true, true, true, false)}}) {
        b = all;
        VLocatorButtonRules::Connected(b, c.selected, c.openable, c.remote);
        EXPECT_TRUE(same(b, c.expected)) << c.selected << c.openable << c.remote;
    }

    // Disconnected turns search on and disconnect and the file buttons off, and leaves connect as
    // it was.
    for (bool connect : {true, false}) {
        b = all;
        b.connect = connect;
        VLocatorButtonRules::Disconnected(b);
        EXPECT_TRUE(same(b, state(true, connect, false, false, false, false, false))) << connect;
    }
}

TEST(DeviceKeys, CodesFollowThePosition)
{
    const auto keys = VRT4410Keys::All();
    ASSERT_EQ(keys.size(), 17u);
    // The function keys under the screen, left to right.
    std::vector<const VRT4410Key*> functionKeys;
    // Keys whose top edge lies above 380 form the function row under the screen.
    for (const VRT4410Key& key : keys)
        if (key.area.top() < 380)
            functionKeys.push_back(&key);
    std::sort(functionKeys.begin(), functionKeys.end(), [](auto a, auto b) { return a->area.left() < b->area.left(); });
    ASSERT_EQ(functionKeys.size(), 5u);
    // Sorted left to right, the five function keys carry 0x28 to 0x2C, so F5 is 0x2C.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(functionKeys[std::size_t(i)]->code, 0x28 + i);
    const QRect panel(0, 0, VRT4410Keys::kPanelWidth, VRT4410Keys::kPanelHeight);
    for (const VRT4410Key& key : keys) {
        EXPECT_TRUE(panel.contains(key.area)) << key.name;
        // Every key lies inside the panel and outside the screen area, so a click on the screen is
        // never read as a key.
        EXPECT_FALSE(VRT4410Keys::kScreenArea.intersects(key.area)) << key.name;
    }

    // Hex may be written with 0x or 0X, decimal is accepted, and names ignore case. Values above
    // 255, negative values, unknown names and a bare "0x" give no code.
    for (const auto& [text, code] : {std::pair{"0x28", 0x28}, std::pair{"0X2c", 0x2C}, std::pair{"13", 13}, std::pair{"0", 0},
                                     std::pair{"255", 255}, std::pair{"ENTER", 0x0D}, std::pair{"f1", 0x28},
                                     std::pair{"monitor", 0x30}, std::pair{"256", -1}, std::pair{"0x100", -1},
                                     std::pair{"-1", -1}, std::pair{"abc", -1}, std::pair{"", -1}, std::pair{"0x", -1}})
        EXPECT_EQ(VRT4410Keys::ParseCode(QString::fromLatin1(text)).value_or(-1), code) << text;
}

TEST(DeviceConnectionPort, FtpPortFromThePortText)
{
    VRT4410_DeviceConnection connection;
    // Spaces around the number are trimmed. Empty text, text that is not a number, 0 and values
    // above 65535 all fall back to 21.
    for (const auto& [text, port] : {std::pair{"", 21}, std::pair{"2121", 2121}, std::pair{" 21 ", 21}, std::pair{"x", 21},
                                     std::pair{"0", 21}, std::pair{"70000", 21}}) {
        connection.SetPortText(QString::fromLatin1(text));
        EXPECT_EQ(connection.FtpPort(), port) << text;
    }
}

TEST(DeviceDiscoveryAddresses, NamedAddressEnvironmentSettingThenInterfaces)
{
    qunsetenv("GRIDSCOPE_DISCOVERY_ADDRESS");
    const QHostAddress loopbackBroadcast(QStringLiteral("127.255.255.255"));
    // An explicitly named address wins over the setting passed as the second argument.
    EXPECT_EQ(VDiscoveryAddresses::Resolve(QStringLiteral("127.255.255.255"), QStringLiteral("127.0.0.9")),
              QList<QHostAddress>{loopbackBroadcast});
    EXPECT_EQ(VDiscoveryAddresses::Resolve(QString(), QStringLiteral("127.0.0.9")),
              QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.9"))});
    // With no named address, the environment variable comes before the setting.
    qputenv("GRIDSCOPE_DISCOVERY_ADDRESS", "127.0.0.8");
    EXPECT_EQ(VDiscoveryAddresses::Resolve(QString(), QStringLiteral("127.0.0.9")),
              QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.8"))});
    // The variable is cleared again so later tests do not inherit it.
    qunsetenv("GRIDSCOPE_DISCOVERY_ADDRESS");
    // Host names and IPv6 addresses are rejected with a throw.
    EXPECT_THROW(VDiscoveryAddresses::Resolve(QStringLiteral("analyzer.local"), QString()), VConversionError);
    EXPECT_THROW(VDiscoveryAddresses::Resolve(QStringLiteral("::1"), QString()), VConversionError);
    // Only computed here, never sent to: interface broadcasts are neither loopback nor IPv6.
    for (const QHostAddress& address : VDiscoveryAddresses::InterfaceBroadcasts()) {
        EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
        EXPECT_FALSE(address.isLoopback());
    }
}

} // namespace
