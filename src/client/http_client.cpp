#include "client/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "util/sanitize.h"

namespace ulvenark {

namespace {

constexpr long kTimeoutSeconds = 200;

struct UrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListFree>;

void appendHeader(HeaderList& list, const char* line) {
  curl_slist* head = curl_slist_append(list.get(), line);
  if (!list) list.reset(head);
}

// Whether one of the header lines is of the header `lowerName`.
bool namesHeader(const std::vector<std::string>& lines, std::string_view lowerName) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.size() > lowerName.size() && line[lowerName.size()] == ':' &&
           std::equal(lowerName.begin(), lowerName.end(), line.begin(),
                      [](char want, char got) { return want == std::tolower(static_cast<unsigned char>(got)); });
  });
}

// What the callbacks of one exchange share.
struct Transfer {
  CURL* easy;
  HttpReceiver& receiver;
  BodySource* body;
  const char* errorText;  // libcurl's text of the failure so far, empty for none
  int sendsAllowed;
  int sends = 0;
  std::optional<Error> resendRefused{};  // the failure that would have been sent again
  bool started = false;  // the receiver has been given the answer's header
  bool stopped = false;  // the receiver asked to stop
  std::optional<Error> badHeader{};  // what makes the answer's header unusable
  std::optional<Error> readError{};
  // What a callback threw (memory running out): kept while curl unwinds its
  // own C frames, and thrown again once it has returned.
  std::exception_ptr thrown{};
};

// Runs a callback's work; when it throws, the transfer stops with `stop`.
template <class Work>
auto guarded(Transfer& t, decltype(std::declval<Work>()()) stop, Work&& work) {
  try {
    return work();
  } catch (...) {
    t.thrown = std::current_exception();
    return stop;
  }
}

// True unless the answer's Content-Length headers, or the values listed in
// one of them, differ from one another.
bool agreedLength(CURL* easy) {
  std::optional<std::string_view> first;
  curl_header* header = nullptr;
  for (std::size_t index = 0;
       curl_easy_header(easy, "Content-Length", index, CURLH_HEADER, -1, &header) == CURLHE_OK;
       ++index) {
    std::string_view values = header->value;
    while (!values.empty()) {
      std::size_t comma = values.find(',');
      std::string_view value = values.substr(0, comma);
      values = comma == std::string_view::npos ? std::string_view() : values.substr(comma + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      if (!first) first = value;
      if (value != *first) return false;
    }
    if (index + 1 >= header->amount) break;
  }
  return true;
}

std::size_t headerLine(Transfer& t, char* data, std::size_t n) {
  std::string_view line(data, n);
  // Only the empty line that ends a block of header lines matters: by then the
  // block's status and header lines are all known.
  if (t.started || (line != "\r\n" && line != "\n")) return n;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200) return n;  // an interim answer; the final one follows
  std::string_view contentType;
  curl_header* header = nullptr;
  if (curl_easy_header(t.easy, "Content-Type", 0, CURLH_HEADER, -1, &header) == CURLHE_OK) {
    contentType = header->value;
  }
  long version = 0;
  curl_easy_getinfo(t.easy, CURLINFO_HTTP_VERSION, &version);
  if (version == CURL_HTTP_VERSION_2_0 || version == CURL_HTTP_VERSION_3) {
    // Only HTTP/1.1 is spoken: a status line naming a later version is no
    // answer to this request (libcurl built without HTTP/2 refuses it itself,
    // in these words).
    t.badHeader = Error(version == CURL_HTTP_VERSION_3 ? "Unsupported HTTP version (3.0) in response"
                                                       : "Unsupported HTTP version (2.0) in response");
    return 0;
  }
  if (!agreedLength(t.easy)) {
    // Which length holds cannot be told: the body could only be waited for
    // until the time-out.
    t.badHeader = Error("the answer's Content-Length headers disagree");
    return 0;
  }
  curl_off_t declared = -1;
  curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
  std::optional<std::uint64_t> length;
  if (declared >= 0) length = static_cast<std::uint64_t>(declared);
  t.started = true;
  if (t.receiver.start(static_cast<int>(status), contentType, length)) return n;
  t.stopped = true;
  return 0;
}

// True for http and https, the only schemes the client speaks.
bool isWebScheme(CURLU* url) {
  char* scheme = nullptr;
  if (curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return false;
  bool web = std::string_view(scheme) == "http" || std::string_view(scheme) == "https";
  curl_free(scheme);
  return web;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  return guarded(t, 0, [&] { return headerLine(t, data, size * count); });
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  std::size_t n = size * count;
  return guarded(t, 0, [&]() -> std::size_t {
    if (t.receiver.body(std::string_view(data, n))) return n;
    t.stopped = true;
    return 0;
  });
}

// libcurl's progress function, called while the exchange goes on.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  Transfer& t = *static_cast<Transfer*>(user);
  return guarded(t, 1, [&] {
    if (t.receiver.wanted()) return 0;
    t.stopped = true;
    return 1;
  });
}

std::size_t onRead(char* buf, std::size_t size, std::size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  return guarded(t, CURL_READFUNC_ABORT, [&]() -> std::size_t {
    Expected<std::size_t> got = t.body->read(buf, size * count);
    if (got) return got.value();
    t.readError = got.error();
    return CURL_READFUNC_ABORT;
  });
}

// Refuses to send a request once more: what libcurl said of the connection
// it went out on (of one closed without a word it says nothing until the
// request has failed, and then this) is the failure.
void refuseResend(Transfer& t) {
  t.resendRefused = Error(sanitize(t.errorText[0] != '\0' ? t.errorText : "Empty reply from server"));
}

// Called before the request goes out, and again each time libcurl would send
// it once more: it does so when the reused connection the request went out on
// closed before any byte of the answer came (a connection the server had
// already dropped), up to several times.
int onSend(void* user, char*, char*, int, int) {
  Transfer& t = *static_cast<Transfer*>(user);
  return guarded(t, CURL_PREREQFUNC_ABORT, [&] {
    if (++t.sends <= t.sendsAllowed) return CURL_PREREQFUNC_OK;
    refuseResend(t);
    return CURL_PREREQFUNC_ABORT;
  });
}

// libcurl rewinds a body it has begun to send only to send its request again,
// before onSend is asked; a request with a body is sent once.
int onRewind(void* user, curl_off_t, int) {
  Transfer& t = *static_cast<Transfer*>(user);
  return guarded(t, CURL_SEEKFUNC_FAIL, [&] {
    refuseResend(t);
    return CURL_SEEKFUNC_FAIL;
  });
}

// A GET may go out twice, as repeating it does no harm; any other request
// once: a POST sent again would spend another scan of the user's quota.
int sendsAllowed(std::string_view method) { return method == "GET" ? 2 : 1; }

}  // namespace

Expected<std::size_t> MemoryBody::read(char* buf, std::size_t cap) {
  std::size_t n = std::min(cap, bytes_.size() - offset_);
  std::copy_n(bytes_.data() + offset_, n, buf);
  offset_ += n;
  return n;
}

// Easy handles not in use. Each keeps the connections it opened, so an exchange
// that takes a handle an earlier one gave back (on any thread) reuses its
// connection. A connection cache in a share handle would be the other way, but
// libcurl does not support sharing one between concurrent threads.
struct HttpClient::Pool {
  std::mutex lock;
  std::vector<CURL*> idle;

  ~Pool() {
    for (CURL* easy : idle) curl_easy_cleanup(easy);
  }
  CURL* take() {
    std::lock_guard<std::mutex> hold(lock);
    if (idle.empty()) return curl_easy_init();
    CURL* easy = idle.back();
    idle.pop_back();
    return easy;
  }
  void giveBack(CURL* easy) {
    curl_easy_reset(easy);  // forgets the exchange's options, keeps its connections
    std::lock_guard<std::mutex> hold(lock);
    try {
      idle.push_back(easy);
    } catch (const std::bad_alloc&) {
      curl_easy_cleanup(easy);  // no memory to keep it: the next exchange makes another
    }
  }
  // Gives the handle back when an exchange is over.
  struct Lease {
    Pool* pool;
    void operator()(CURL* easy) const { pool->giveBack(easy); }
  };
};

HttpClient::HttpClient()
    : pool_(std::make_unique<Pool>()), caRoots_(platform::systemCaRoots()) {
  // Should this fail, curl_easy_init fails too and every exchange says so.
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpClient::~HttpClient() {
  pool_.reset();
  curl_global_cleanup();
}

std::optional<HttpFailure> HttpClient::exchange(const HttpRequest& request,
                                                HttpReceiver& receiver) {
  using Kind = HttpFailure::Kind;
  // The address is parsed here, not left to the transfer, so that one without a
  // scheme is refused rather than guessed to be http, so that the path goes
  // out exactly as given, dot segments included, and so that every failure of
  // the transfer is one of the exchange.
  std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
  if (!url) return HttpFailure{Kind::Transport, Error(curl_easy_strerror(CURLE_OUT_OF_MEMORY))};
  CURLUcode parsed = curl_url_set(url.get(), CURLUPART_URL, request.url.c_str(), CURLU_PATH_AS_IS);
  if (parsed == CURLUE_OK && !isWebScheme(url.get())) parsed = CURLUE_UNSUPPORTED_SCHEME;
  if (parsed != CURLUE_OK) {
    return HttpFailure{Kind::NoRequest, Error(curl_url_strerror(parsed))};
  }
  HeaderList headers;
  for (const std::string& line : request.headers) {
    // A line break in a value would smuggle in header lines of its own.
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      std::string name = line.substr(0, line.find(':'));
      return HttpFailure{Kind::NoRequest, Error("invalid value in header \"" + name + "\"")};
    }
    appendHeader(headers, line.c_str());
  }
  // The request carries the headers it names and what HTTP itself needs; an
  // "Accept" that no one asked for would be one more.
  if (!namesHeader(request.headers, "accept")) appendHeader(headers, "Accept:");

  std::unique_ptr<CURL, Pool::Lease> easy(pool_->take(), Pool::Lease{pool_.get()});
  if (!easy) return HttpFailure{Kind::Transport, Error(curl_easy_strerror(CURLE_OUT_OF_MEMORY))};
  CURL* e = easy.get();
  char errorText[CURL_ERROR_SIZE] = "";
  Transfer transfer{.easy = e,
                    .receiver = receiver,
                    .body = request.body,
                    .errorText = errorText,
                    .sendsAllowed = sendsAllowed(request.method)};
  curl_easy_setopt(e, CURLOPT_CURLU, url.get());
  curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, std::string(request.method).c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(e, CURLOPT_TIMEOUT, kTimeoutSeconds);
  curl_easy_setopt(e, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
  if (!caRoots_.builtIn) {
    // An empty text is none.
    curl_easy_setopt(e, CURLOPT_CAINFO, caRoots_.file.empty() ? nullptr : caRoots_.file.c_str());
    curl_easy_setopt(e, CURLOPT_CAPATH, caRoots_.folder.empty() ? nullptr : caRoots_.folder.c_str());
  }
  if (caRoots_.revocationBestEffort) {
    curl_easy_setopt(e, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
    curl_easy_setopt(e, CURLOPT_PROXY_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
  }
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &onSend);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &transfer);
  if (request.body != nullptr) {
    std::optional<std::uint64_t> size = request.body->size();
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, size ? static_cast<curl_off_t>(*size) : -1);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &onRead);
    curl_easy_setopt(e, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &onRewind);
    curl_easy_setopt(e, CURLOPT_SEEKDATA, &transfer);
    // Otherwise curl waits a second for a "100 Continue" that many servers never send.
    appendHeader(headers, "Expect:");
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

  CURLcode rc = curl_easy_perform(e);
  if (transfer.thrown) std::rethrow_exception(transfer.thrown);
  if (transfer.stopped) return std::nullopt;
  if (transfer.badHeader) return HttpFailure{Kind::Transport, *transfer.badHeader};
  // libcurl takes a connection that closes inside the header as an answer
  // without a body; no answer came.
  if (rc == CURLE_OK && !transfer.started) {
    return HttpFailure{Kind::Transport, Error("the connection closed inside the answer's header")};
  }
  if (rc == CURLE_OK) return std::nullopt;
  if (transfer.resendRefused) return HttpFailure{Kind::Transport, *transfer.resendRefused};
  if (transfer.readError) return HttpFailure{Kind::Transport, *transfer.readError};
  // What libcurl says may quote the server (a status line, a certificate's
  // names): made safe for the terminal.
  return HttpFailure{Kind::Transport, Error(sanitize(errorText[0] != '\0' ? errorText : curl_easy_strerror(rc)))};
}

}  // namespace ulvenark
