/*
 * A blocking FTP client built on one reused libcurl easy handle. Each public call fills a Request
 * and hands it to Perform, which runs PerformOnce. PerformOnce resets the handle, sets the options
 * for that kind of request and points libcurl's write, progress and wildcard callbacks at the same
 * Request, so results and local errors come back through its fields. A passive data connection
 * that cannot be made switches the client to active mode for good, and Fail turns any libcurl
 * failure into a VDeviceError or VCancelled. List runs its wildcard listing on a throwaway handle,
 * then asks each file's time with a request of its own.
 */
#include "ftp_client.h"

#include "device_error.h"

#include <QDateTime>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTimeZone>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace {

// curl_global_init must run once per process before any easy handle exists; std::call_once keeps
// that true even when clients are built on several threads at once.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// handle_ is kept as void* so the header need not include curl.h; this turns it back.
CURL* Handle(void* handle)
{
    return static_cast<CURL*>(handle);
}

// What libcurl's file-info parsing of one listing line gives us.
struct ListedEntry {
    QString name;
    // Stays 0 when libcurl's parser did not flag the size as known.
    qint64 size = 0;
    // The raw time text of the listing, parsed only when MDTM gives no time.
    QString timeText;
};

} // namespace

// Holds one operation's inputs and outputs. libcurl's callbacks get a pointer to it, so it must
// outlive curl_easy_perform; every Request here is a local of the caller that lives across
// Perform.
struct VFtpClient::Request {
    enum class Kind { Login, List, FileTime, Download, Fetch };
    Kind kind = Kind::Login;
    QString path;
    // Download
    QSaveFile* file = nullptr;
    // Why the local write failed; Fail shows it instead of libcurl's generic write error.
    QString localError;
    // Fetch
    QByteArray* buffer = nullptr;
    // WriteData stops the transfer as soon as buffer would grow past this.
    qint64 maxBytes = 0;
    // List
    QList<ListedEntry>* entries = nullptr;
    // FileTime
    qint64 fileTime = -1;
    Progress progress;
    // Copied from the client's flag by Perform and checked on every progress callback.
    std::atomic<bool>* cancel = nullptr;
};

namespace {

// Write callback for Download and Fetch, also installed for Login and FileTime, where any data is
// only counted. Returning anything but size * count makes libcurl stop with CURLE_WRITE_ERROR,
// which Fail reports with localError.
size_t WriteData(char* data, size_t size, size_t count, void* user)
{
    auto* request = static_cast<VFtpClient::Request*>(user);
    const qint64 bytes = qint64(size * count);
    if (request->file) {
        if (request->file->write(data, bytes) != bytes) {
            request->localError = request->file->errorString();
            return 0;
        }
        return size_t(bytes);
    }
    if (request->buffer) {
        // Example with the default limit of 33,554,432 bytes: a buffer of 33,000,000 and a chunk
        // of 600,000 would reach 33,600,000, so none of the chunk is kept and the transfer stops.
        if (request->buffer->size() + bytes > request->maxBytes) {
            request->localError = QStringLiteral("the file is larger than %1 bytes").arg(request->maxBytes);
            return 0;
        }
        request->buffer->append(data, bytes);
    }
    return size_t(bytes);
}

// A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which Fail throws as
// VCancelled. The upload counters are ignored, and total is 0 while libcurl does not know the
// size.
int TransferInfo(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
{
    auto* request = static_cast<VFtpClient::Request*>(user);
    if (request->cancel && request->cancel->load())
        return 1;
    if (request->progress && !request->progress(qint64(done), qint64(total)))
        return 1;
    return 0;
}

// libcurl calls this for each name the wildcard matches. It records regular files only, up to
// 100,000 entries, then answers SKIP so that no file body is fetched, because only the listing is
// wanted.
long ChunkBegin(const void* info, void* user, int)
{
    const auto* file = static_cast<const curl_fileinfo*>(info);
    auto* request = static_cast<VFtpClient::Request*>(user);
    if (file->filetype == CURLFILETYPE_FILE && file->filename && request->entries->size() < 100000) {
        ListedEntry entry;
        entry.name = QString::fromUtf8(file->filename);
        entry.size = (file->flags & CURLFINFOFLAG_KNOWN_SIZE) ? qint64(file->size) : 0;
        if (file->strings.time)
            entry.timeText = QString::fromUtf8(file->strings.time);
        request->entries->append(entry);
    }
    return CURL_CHUNK_BGN_FUNC_SKIP;
}

// Nothing to finish per entry, because every entry was skipped.
long ChunkEnd(void*)
{
    return CURL_CHUNK_END_FUNC_OK;
}

// Write callback for listings: it counts every byte as written and keeps none.
size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// Tells whether a failure came from the passive data connection, which is the case Perform retries
// in active mode. The first three codes mean the server's PASV reply could not be used. Connect
// and timeout errors count only when the last reply was 227 or 229, the FTP answers to PASV and
// EPSV.
bool IsPassiveFailure(int code, long response)
{
    switch (code) {
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
        return true;
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        // The control connection answered, so it was the data connection that failed.
        return response == 227 || response == 229;
    default:
        return false;
    }
}

} // namespace

// Throws VDeviceError when libcurl gives no handle, so a client that was built always starts with
// one.
VFtpClient::VFtpClient(VFtpEndpoint endpoint) : endpoint_(std::move(endpoint))
{
    GlobalInit();
    handle_ = curl_easy_init();
    if (!handle_)
        throw VDeviceError(VDeviceError::Kind::Transfer, QStringLiteral("The FTP client could not be created"));
}

VFtpClient::~VFtpClient()
{
    curl_easy_cleanup(Handle(handle_));
}

QByteArray VFtpClient::Url(const QString& path) const
{
    // "%2F" makes the path absolute: a plain "/mmc/" would be taken from the login folder.
    QString relative = path;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return "ftp://" + QUrl::toPercentEncoding(endpoint_.host, ".-") + ':' + QByteArray::number(endpoint_.port) + "/%2F" +
           QUrl::toPercentEncoding(relative, "/*");
}

// Runs one libcurl request on the shared handle and reports libcurl's result and the server's last
// reply through code and response; it throws nothing itself. curl_easy_reset clears every option
// of the previous request, such as NOBODY or the chunk callbacks, while libcurl keeps its open
// connections, so a logged-in control connection is reused.
void VFtpClient::PerformOnce(Request& request, bool active, int& code, long& response)
{
    CURL* curl = Handle(handle_);
    curl_easy_reset(curl);
    const QByteArray url = Url(request.path);
    const QByteArray user = endpoint_.user.toUtf8();
    const QByteArray password = endpoint_.password.toUtf8();
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Restricts the handle to FTP, whatever the URL says.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(endpoint_.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(endpoint_.stallTimeoutS));
    // Together with the next line, a transfer that averages under 1 byte per second for
    // stallTimeoutS seconds (15 by default) fails with a timeout.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(endpoint_.stallTimeoutS));
    // Bounds how long active mode waits for the server to connect back.
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, long(endpoint_.connectTimeoutMs));
    // Binary mode, so file bytes arrive unchanged.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    // EPSV is off, so passive mode always asks with PASV.
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 0L);
    if (active)
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    // Turns on TransferInfo, the only place where the cancel flag is checked.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &request);

    switch (request.kind) {
    case Request::Kind::Login:
        // No transfer: libcurl only logs in and walks to the path.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        break;
    case Request::Kind::FileTime:
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        // FILETIME makes libcurl ask for MDTM, which is read back after perform.
        curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
        break;
    case Request::Kind::List:
        // The path ends in *, so libcurl lists the folder and calls ChunkBegin for each match.
        curl_easy_setopt(curl, CURLOPT_WILDCARDMATCH, 1L);
        curl_easy_setopt(curl, CURLOPT_CHUNK_BGN_FUNCTION, ChunkBegin);
        curl_easy_setopt(curl, CURLOPT_CHUNK_END_FUNCTION, ChunkEnd);
        curl_easy_setopt(curl, CURLOPT_CHUNK_DATA, &request);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        break;
    case Request::Kind::Download:
    case Request::Kind::Fetch:
        break;
    }

    // The reply code is read even after a failure, because IsPassiveFailure needs it.
    code = curl_easy_perform(curl);
    response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    if (code == CURLE_OK && request.kind == Request::Kind::FileTime) {
        curl_off_t time = -1;
        // libcurl leaves -1 here when the server gave no time.
        curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &time);
        request.fileTime = qint64(time);
    }
}

// Runs a request with a single fallback. In passive mode, a passive-data failure sets active_ for
// good and repeats the request in active mode. Any other failure, or a failure of the repeat, goes
// to Fail, which always throws.
void VFtpClient::Perform(Request& request)
{
    request.cancel = cancel_;
    int code = CURLE_OK;
    long response = 0;
    PerformOnce(request, active_, code, response);
    // Example: the server answers PASV with 227 but its data port refuses, so the result is
    // CURLE_COULDNT_CONNECT with response 227; nothing was written, so the request runs again
    // using PORT.
    if (code != CURLE_OK && !active_ && IsPassiveFailure(code, response)) {
        // Only retried when no data arrived, so nothing written has to be taken back.
        const bool nothingWritten = (!request.file || request.file->pos() == 0) &&
                                    (!request.buffer || request.buffer->isEmpty()) &&
                                    (!request.entries || request.entries->isEmpty());
        if (nothingWritten) {
            active_ = true;
            PerformOnce(request, true, code, response);
        }
    }
    if (code != CURLE_OK)
        Fail(code, response, request.path, request.localError);
}

// Maps a libcurl code to the exception kind callers sort on, and always throws. Messages carry
// host, port and path, never the user or password.
void VFtpClient::Fail(int code, long response, const QString& path, const QString& localError) const
{
    using Kind = VDeviceError::Kind;
    const QString where = endpoint_.host + QLatin1Char(':') + QString::number(endpoint_.port);
    switch (code) {
    // Raised through TransferInfo when the cancel flag is set or progress returns false.
    case CURLE_ABORTED_BY_CALLBACK:
        throw VCancelled();
    case CURLE_LOGIN_DENIED:
        throw VDeviceError(Kind::LoginRefused, QStringLiteral("%1: the analyzer refused the login").arg(where));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        throw VDeviceError(Kind::Unreachable, QStringLiteral("%1: no analyzer answers").arg(where));
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        throw VDeviceError(Kind::TimedOut, QStringLiteral("%1: the analyzer did not answer in time").arg(where));
    // A refused access is reported as missing too; List relies on MissingFile to recognise an
    // empty folder.
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_ACCESS_DENIED:
        throw VDeviceError(Kind::MissingFile, QStringLiteral("%1: %2: no such file on the analyzer").arg(where, path));
    // A write error with no local reason falls through to the generic message.
    case CURLE_WRITE_ERROR:
        if (!localError.isEmpty())
            throw VDeviceError(Kind::Transfer, QStringLiteral("%1: %2: %3").arg(where, path, localError));
        break;
    default:
        break;
    }
    throw VDeviceError(Kind::Transfer, QStringLiteral("%1: %2: FTP failed: %3 (reply %4)")
                                           .arg(where, path, QString::fromUtf8(curl_easy_strerror(CURLcode(code))))
                                           .arg(response));
}

// A Login request on the root. connected_ becomes true only when Perform returns, since any
// failure throws first.
void VFtpClient::Connect()
{
    Request request;
    request.kind = Request::Kind::Login;
    request.path = QStringLiteral("/");
    Perform(request);
    connected_ = true;
}

void VFtpClient::Disconnect()
{
    // A fresh handle drops the cached control connection.
    curl_easy_cleanup(Handle(handle_));
    handle_ = curl_easy_init();
    connected_ = false;
}

// Lists folder by wildcard into the QList<ListedEntry> behind entries, on a handle of its own. The
// scope guard cleans up the temporary handle and puts the shared one back on every exit,
// exceptions included. The listing therefore logs in on a new control connection.
void VFtpClient::ListEntries(const QString& folder, void* entries)
{
    Request request;
    request.kind = Request::Kind::List;
    request.path = folder + QLatin1Char('*');
    request.entries = static_cast<QList<ListedEntry>*>(entries);
    // A handle of its own, cleaned up at once: libcurl 7.88 frees the wildcard state of skipped
    // entries only in curl_easy_cleanup, not when the handle is reset for the next request.
    void* shared = handle_;
    handle_ = curl_easy_init();
    const auto restore = qScopeGuard([this, shared] {
        curl_easy_cleanup(Handle(handle_));
        handle_ = shared;
    });
    if (!handle_)
        throw VDeviceError(VDeviceError::Kind::Transfer, QStringLiteral("The FTP client could not be created"));
    Perform(request);
}

// Lists the folder, then asks for each file's time with one FileTime request per file on the
// shared handle, so n files cost the listing plus n requests.
QList<VRemoteFile> VFtpClient::List(const QString& folder)
{
    // Example: /mmc and /mmc/ both give /mmc/.
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QList<ListedEntry> entries;
    try {
        ListEntries(base, &entries);
    } catch (const VDeviceError& error) {
        // libcurl reports an empty folder as "nothing matched".
        if (error.GetKind() != VDeviceError::Kind::MissingFile || !entries.isEmpty())
            throw;
        // Tells an empty folder from a missing one: the probe walks to base and throws when base
        // is not there; otherwise the empty list stands.
        Request probe;
        probe.kind = Request::Kind::Login;
        probe.path = base;
        Perform(probe);
    }
    connected_ = true;

    // now is rebuilt from its date and time without a zone, to match the zone-less times of
    // listings.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<VRemoteFile> files;
    files.reserve(entries.size());
    for (const ListedEntry& entry : entries) {
        VRemoteFile file;
        file.name = entry.name;
        file.size = entry.size;
        Request time;
        time.kind = Request::Kind::FileTime;
        time.path = base + entry.name;
        // A failed MDTM only costs that file its server time; the listing text is used instead.
        try {
            Perform(time);
        } catch (const VDeviceError&) {
            time.fileTime = -1;
        }
        // An MDTM second count of 0 or more wins; otherwise a text such as Dec 13 05:40 is read
        // against the UTC now.
        if (time.fileTime >= 0)
            file.modified = QDateTime::fromSecsSinceEpoch(time.fileTime, Qt::UTC);
        else
            file.modified = VRemoteFiles::ParseListingTime(entry.timeText, QDateTime(now.date(), now.time()));
        files.append(file);
    }
    return files;
}

// Writes through QSaveFile: the bytes go to a temporary file that commit moves over localPath.
// When Perform throws, the QSaveFile is destroyed without commit and its temporary file is
// discarded, so localPath is left untouched.
void VFtpClient::Download(const QString& remotePath, const QString& localPath, const Progress& progress)
{
    QSaveFile file(localPath);
    // Never write in place: the old file stays until the new one is complete.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw VDeviceError(VDeviceError::Kind::Transfer, QStringLiteral("%1: %2").arg(localPath, file.errorString()));
    Request request;
    request.kind = Request::Kind::Download;
    request.path = remotePath;
    request.file = &file;
    request.progress = progress;
    // file.pos() stays 0 until the first byte arrives, which is what lets Perform retry in active
    // mode.
    Perform(request);
    connected_ = true;
    if (!file.commit())
        throw VDeviceError(VDeviceError::Kind::Transfer, QStringLiteral("%1: %2").arg(localPath, file.errorString()));
}

// Gathers the whole file in memory. Past maxBytes, WriteData stops the transfer and Fail throws
// with its localError reason. An empty remote file yields an empty array.
QByteArray VFtpClient::Fetch(const QString& remotePath, qint64 maxBytes)
{
    QByteArray buffer;
    Request request;
    request.kind = Request::Kind::Fetch;
    request.path = remotePath;
    request.buffer = &buffer;
    request.maxBytes = maxBytes;
    Perform(request);
    connected_ = true;
    return buffer;
}
