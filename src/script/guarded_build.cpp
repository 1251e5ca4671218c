/*
 * Runs the program's side of a check: it keeps a keeper forked, sends it the build request without
 * blocking, and turns the reply, or its absence, into a verdict. check drives this: start makes
 * sure of a current keeper, exchange sends and reads, and when exchange loses the keeper, the same
 * request goes once to a new one. keeper_ and socket_ are set together by start and cleared
 * together by reap_keeper, so a keeper_ of -1 is what makes the next start fork. The rest
 * fingerprints the registered API and words a verdict for the console.
 */
#include "script/guarded_build.h"

#include <angelscript.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/base_helpers.h"
#include "platform/language.h"
#include "script/checker_processes.h"
#include "script/checker_protocol.h"

using namespace AngelScript;

namespace paint::vsk {

hook<void(std::string_view)> program_compiles([](std::string_view) {});

using namespace checker;

namespace {

// The program asks whether the user wants to stop the wait, and looks whether the keeper was
// stopped, this often.
constexpr auto stop_poll = std::chrono::milliseconds(50);

}  // namespace

uint64_t registration_signature(asIScriptEngine* engine) {
  uint64_t s = 1469598103934665603ull;
  // Xor, then multiply modulo 2^64, in the manner of FNV-1a but over whole 64-bit values. The
  // order counts: 2 functions and 3 properties give another result than 3 and 2.
  auto mix = [&s](uint64_t v) { s = (s ^ v) * 1099511628211ull; };
  mix(engine->GetGlobalFunctionCount());
  mix(engine->GetGlobalPropertyCount());
  mix(engine->GetFuncdefCount());
  mix(engine->GetTypedefCount());
  mix(engine->GetObjectTypeCount());
  // Counts per type catch a method added to a type that was already registered, which leaves the
  // number of types as it was.
  for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i) {
    const asITypeInfo* type = engine->GetObjectTypeByIndex(i);
    mix(type->GetFactoryCount());
    mix(type->GetBehaviourCount());
    mix(type->GetMethodCount());
    mix(type->GetPropertyCount());
  }
  mix(engine->GetEnumCount());
  for (asUINT i = 0; i < engine->GetEnumCount(); ++i) mix(engine->GetEnumByIndex(i)->GetEnumValueCount());
  for (int p = 1; p < asEP_LAST_PROPERTY; ++p) mix(engine->GetEngineProperty(static_cast<asEEngineProp>(p)));
  return s;
}

compile_checker::compile_checker(asIScriptEngine* engine) : engine_(engine) {}

compile_checker::~compile_checker() { end_keeper(); }

bool compile_checker::start(int& error) {
  const uint64_t signature = registration_signature(engine_);
  // The signature is taken afresh on each call, so registering one more function after the fork is
  // enough to replace the keeper.
  if (keeper_ > 0 && signature == signature_) return true;
  end_keeper();
  pid_t keeper = -1;
  int fd = -1;
  if ((error = start_keeper(engine_, keeper, fd)) != 0) return false;
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  // Set only once the fork has succeeded: after a refusal keeper_ is still -1, and the next call
  // tries again.
  keeper_ = keeper;
  socket_ = fd;
  signature_ = signature;
  return true;
}

void compile_checker::end_keeper() {
  if (keeper_ > 0) reap_keeper();
}

int compile_checker::reap_keeper() {
  // The keeper sees its socket close, ends its worker and goes; one that does not is ended.
  ::close(socket_);
  const int status = end_process(keeper_, std::chrono::seconds(2));
  // Once a process is reaped the system may give its id to another, so the id must not be used
  // again.
  keeper_ = -1;
  socket_ = -1;
  return status;
}

compile_verdict compile_checker::check(std::string_view module, const std::vector<section_text>& sections,
                                       size_t program_stack, const std::function<bool()>& stop_asked) {
  // The message holds views of the section texts, not copies, so they must stay in place until
  // check returns. One message serves both attempts.
  const message m(build_request, module, &sections, checker_stack_for(program_stack));
  // Both attempts share this one deadline: with 10 s allowed and a keeper lost after 4 s, the
  // second has 6 s left.
  const auto until = std::chrono::steady_clock::now() + deadline;
  compile_verdict verdict;
  // A keeper that is gone or stopped (ended or stopped from outside, before or during the check)
  // says nothing of the text: a new one is forked and asked again, once. One that is slow, but
  // runs, is waited for until the deadline.
  for (int attempt = 0;; ++attempt) {
    verdict = compile_verdict();
    if (!start(verdict.error)) {
      verdict.what = compile_verdict::kind::no_checker;
      return verdict;
    }
    int lost_status = 0;
    // True means the verdict is settled, which includes too slow and stopped by the user; only a
    // lost keeper gives false and leads to another attempt.
    if (exchange(m.chunks(), until, stop_asked, verdict, lost_status)) return verdict;
    if (attempt == 1) {
      verdict.what = compile_verdict::kind::checker_lost;
      verdict.wait_status = lost_status;
      return verdict;
    }
  }
}

bool compile_checker::exchange(const std::vector<std::string_view>& chunks, std::chrono::steady_clock::time_point until,
                               const std::function<bool()>& stop_asked, compile_verdict& verdict, int& lost_status) {
  using clock = std::chrono::steady_clock;
  // The place in the request outlives each wait: if 4 bytes of a 10-byte chunk were taken, offset
  // is 4 and the next send offers the other 6.
  size_t chunk = 0, offset = 0;
  char reply[5] = {};
  size_t got = 0;
  clock::time_point next_ask = clock::now() + stop_poll;
  auto lost = [&] {
    lost_status = reap_keeper();
    return false;
  };
  for (;;) {
    while (chunk < chunks.size()) {
      // This also steps over an empty chunk, such as an empty script text. Sending 0 bytes returns
      // 0, which would be taken below for a lost keeper.
      if (offset == chunks[chunk].size()) {
        ++chunk;
        offset = 0;
        continue;
      }
      const ssize_t n =
          ::send(socket_, chunks[chunk].data() + offset, chunks[chunk].size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        offset += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // The socket's buffer is full. The wait below is for POLLOUT, and the deadline and the
        // user's stop are looked at before it.
        break;
      } else {
        return lost();
      }
    }
    const bool sent = chunk == chunks.size();
    if (sent) {
      // 'K' comes alone, the other answers carry 4 more bytes. So 1 byte is asked for first; after
      // an 'F' the other 4 are, and if only 2 of them come, got is 3 and the next read asks for 2.
      const size_t wanted = got > 0 && reply[0] != built_answer ? sizeof reply : 1;
      const ssize_t n = ::recv(socket_, reply + got, wanted - got, MSG_DONTWAIT);
      if (n > 0) {
        got += static_cast<size_t>(n);
        if (reply[0] == built_answer) return true;
        // The length of an unknown answer cannot be told, so nothing after it could be read in
        // step; the keeper is given up.
        if (reply[0] != failed_answer && reply[0] != refused_answer && reply[0] != lost_answer) return lost();
        if (got == sizeof reply) {
          int32_t value = 0;
          std::memcpy(&value, reply + 1, sizeof value);
          if (reply[0] == refused_answer) {
            verdict.what = compile_verdict::kind::no_checker;
            verdict.error = value;
          } else {
            verdict.what = reply[0] == failed_answer ? compile_verdict::kind::engine_failed
                                                     : compile_verdict::kind::checker_lost;
            verdict.wait_status = value;
          }
          return true;
        }
        continue;
      }
      // 0 means the keeper closed its end. No data yet, or an interruption, falls through to the
      // checks and the wait below.
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return lost();
    }
    const clock::time_point now = clock::now();
    if (now >= until) {
      // The keeper must go although it still runs: its late answer would otherwise be read as the
      // answer to the next check.
      reap_keeper();
      verdict.what = compile_verdict::kind::too_slow;
      return true;
    }
    if (now >= next_ask) {
      next_ask = now + stop_poll;
      // stop_asked may be empty; then only the deadline ends the wait for a keeper that runs.
      if (stop_asked && stop_asked()) {
        reap_keeper();
        verdict.what = compile_verdict::kind::stopped;
        return true;
      }
      if (process_stopped(keeper_)) {
        reap_keeper();
        // The status from reap_keeper is passed over: it would tell how the keeper was ended here,
        // not that it had been stopped.
        lost_status = checker_stopped;
        return false;
      }
    }
    // Rounded up, because 0.4 ms cut down to 0 would make poll return at once and the loop spin
    // until the time came. Both times lie after now here, so the wait is at least 1 ms.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min(until, next_ask) - now);
    const short events = sent ? POLLIN : POLLOUT;
    // Neither way of waiting reports back whether the socket is ready: the loop simply tries it
    // again and looks at the clock.
    if (wait_for_socket) {
      wait_for_socket(socket_, events, wait);
    } else {
      pollfd p{socket_, events, 0};
      ::poll(&p, 1, static_cast<int>(wait.count()));
    }
  }
}

void compile_checker::discard(std::string_view module) {
  if (keeper_ <= 0) return;
  // A keeper that cannot take the note at once is ended: the next check forks one that holds
  // what the program holds.
  size_t sent = 0, total = 0;
  const message m(discard_request, module, nullptr);
  for (std::string_view chunk : m.chunks()) {
    total += chunk.size();
    const ssize_t n = ::send(socket_, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) sent += static_cast<size_t>(n);
    // A partial send counts as a failure too. After half a note the keeper would take the first
    // bytes of the next request for the rest of it, so it cannot be kept.
    if (n != static_cast<ssize_t>(chunk.size())) break;
  }
  if (sent != total) end_keeper();
}

namespace {

// How a process of the checker ended, as a console line says it.
AnsiString how_it_ended(int status) {
  // Tested first, since -2 is no status of waitpid and the macros below would read its bits as
  // one.
  if (status == checker_stopped) return tr("it was stopped", "停止されていました");
  if (status != -1 && WIFSIGNALED(status)) {
    // The name comes without its prefix, "SEGV" for SIGSEGV, and is null for a signal that has
    // none; then the number is shown.
    const char* name = ::sigabbrev_np(WTERMSIG(status));
    return name ? AnsiString("SIG") + name : tr("signal ", "シグナル ") + std::to_string(WTERMSIG(status));
  }
  if (status != -1 && WIFEXITED(status)) return tr("exit status ", "終了コード ") + std::to_string(WEXITSTATUS(status));
  return tr("it ended", "終了");
}

}  // namespace

AnsiString verdict_line(const compile_verdict& verdict, const AnsiString& script, std::chrono::milliseconds deadline) {
  AnsiString line = tr("[error] ", "[エラー ] ");
  line += script;
  switch (verdict.what) {
    case compile_verdict::kind::passed:
      return "";
    case compile_verdict::kind::engine_failed:
      line += tr(": the script engine failed while compiling this script (",
                 ": スクリプト エンジンがこのスクリプトのコンパイル中に異常終了しました (");
      line += how_it_ended(verdict.wait_status);
      line += tr("); it was not run.", ")。スクリプトは実行していません。");
      return line;
    case compile_verdict::kind::checker_lost:
      line += tr(": the process that checks a script before it is compiled ended twice before it had checked it (",
                 ": コンパイル前にスクリプトを確かめるプロセスが、確かめ終わる前に二度終了しました (");
      line += how_it_ended(verdict.wait_status);
      line += tr("); the script was not compiled.", ")。スクリプトはコンパイルしていません。");
      return line;
    case compile_verdict::kind::too_slow:
      line += tr(": compiling this script took longer than ", ": このスクリプトのコンパイルが ");
      // Divided by a double, so that a deadline of 1500 ms gives 1.5 and not 1.
      line += double_to_str(deadline.count() / 1000.0);
      line += tr(" s and was stopped; it was not run.", " 秒を超えたため止めました。スクリプトは実行していません。");
      return line;
    case compile_verdict::kind::stopped:
      line += tr(": compiling this script was stopped by Esc; it was not run.",
                 ": Esc でコンパイルを止めました。スクリプトは実行していません。");
      return line;
    case compile_verdict::kind::no_checker:
      line += tr(": the process that checks a script before it is compiled could not be started (",
                 ": コンパイル前にスクリプトを確かめるプロセスを起動できませんでした (");
      line += std::strerror(verdict.error);
      line += tr("); the script was not compiled.", ")。スクリプトはコンパイルしていません。");
      return line;
  }
  // Every kind returns above; this serves only a value outside the enum.
  return line;
}

}  // namespace paint::vsk
