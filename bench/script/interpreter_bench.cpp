// Compile throughput and statements per second of the script interpreter,
// each workload also timed as the same program in Lua 5.4 (the lua5.4
// interpreter, run once per workload as a subprocess). The counter
// "x_lua" is our time per run over Lua's: how many times slower we are.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <time.h>
#include <unistd.h>

#include "script/script.h"

namespace {

class NullHost : public ScriptHost {
 public:
  void ShowPopupText(std::string_view) override {}
  void PostScriptEvent(uint32_t, ScriptRecord*) override {}
};

const char* kResource = R"(
// A resource as a scene would ship it: a handful of scripts.
脚本开始 算术();
    a = 2 + 3 * 4;
    b = (2 + 3) * 4;
    小数; d = 7 / 2; 整数; e = 7 / 2; 默认类型;
    g = -a + 20;
脚本结束;
脚本开始 牌型(番);
    匹配 番;
    标记 1; x = "平胡";
    标记 2; x = "碰碰胡";
    匹配完毕;
脚本结束;
脚本开始 嵌套();
    n = 0;
    从 (i = 0; i < 4; i = i + 1) {
        从 (j = 0; j < 10; j = j + 1) {
            如果 (j == i) { 跳出; }
            n = n + 1;
        }
    }
脚本结束;
脚本开始 阶乘(n);
    如果 (n <= 1) { 传出 1; 返回; }
    m = n - 1;
    r = 阶乘(m);
    n * r;
脚本结束;
)";

struct Workload {
  const char* script;  // one resource text; its script 跑 is started
  const char* lua;     // the same program; RUNS is replaced by the repeat count
};

const Workload kLoop = {
    "脚本开始 跑(); s = 0; 从 (i = 0; i < 1000; i = i + 1) { s = s + i * 2 % 7; } 传出 s; 脚本结束;",
    "local t=os.clock() for r=1,RUNS do local s=0 for i=0,999 do s=s+i*2%7 end end "
    "print((os.clock()-t)/RUNS)"};

const Workload kCalls = {
    "脚本开始 加一(n); n + 1; 脚本结束;"
    "脚本开始 跑(); s = 0; 从 (i = 0; i < 200; i = i + 1) { s = 加一(s); } 传出 s; 脚本结束;",
    "local function add1(n) return n+1 end "
    "local t=os.clock() for r=1,RUNS do local s=0 for i=0,199 do s=add1(s) end end "
    "print((os.clock()-t)/RUNS)"};

const Workload kText = {
    "脚本开始 跑(); t = \"局\"; n = 0; 从 (i = 0; i < 200; i = i + 1) { t = t + \"麻将\"; "
    "如果 (t - \"将麻\" == \"将麻\") { n = n + 1; } } 传出 n; 脚本结束;",
    "local t0=os.clock() for r=1,RUNS do local t='\xBE\xD6' local n=0 for i=0,199 do "
    "t=t..'\xC2\xE9\xBD\xAB' if string.find(t,'\xBD\xAB\xC2\xE9',1,true) then n=n+1 end end end "
    "print((os.clock()-t0)/RUNS)"};

// <chrono> does not build with a GBK execution character set. Processor
// time, as Lua's os.clock measures its side, so that a loaded machine
// does not tilt the ratio.
double NowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Seconds per run of the Lua program, or a negative value when lua5.4
// cannot be run.
double LuaSecondsPerRun(const char* program, int runs) {
  std::string code = program;
  for (size_t at; (at = code.find("RUNS")) != std::string::npos;) code.replace(at, 4, std::to_string(runs));
  char path[] = "/tmp/script_bench_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return -1;
  close(fd);
  std::ofstream(path) << code;
  std::string command = std::string("lua5.4 ") + path + " 2>/dev/null";
  double seconds = -1;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
    pclose(pipe);
  }
  std::remove(path);
  return seconds;
}

void RunWorkload(benchmark::State& state, const Workload& w, int lua_runs) {
  NullHost host;
  ScriptInterpreter interpreter(host);
  if (interpreter.Compile(ScriptValue::Text(w.script)) <= 0) {
    state.SkipWithError("workload does not compile");
    return;
  }
  const ScriptValue name = ScriptValue::Text("跑");
  const ScriptValue no_args;
  uint64_t first = interpreter.GetExecutedStatementCount();
  double start = NowSeconds();
  for (auto _ : state) {
    if (interpreter.StartScript(name, no_args) != kScriptEnded) {
      state.SkipWithError("workload failed");
      return;
    }
  }
  double ours = (NowSeconds() - start) / static_cast<double>(state.iterations());
  uint64_t statements = interpreter.GetExecutedStatementCount() - first;
  state.counters["statements/s"] = benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
  static double lua_cache[3] = {0, 0, 0};
  double& lua = lua_cache[&w == &kLoop ? 0 : &w == &kCalls ? 1 : 2];
  if (lua == 0) lua = LuaSecondsPerRun(w.lua, lua_runs);
  if (lua > 0) state.counters["x_lua"] = ours / lua;
}

void BM_Compile(benchmark::State& state) {
  NullHost host;
  const ScriptValue text = ScriptValue::Text(kResource);
  for (auto _ : state) {
    ScriptInterpreter interpreter(host);
    benchmark::DoNotOptimize(interpreter.Compile(text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.Length()));
}
BENCHMARK(BM_Compile);

void BM_Loop(benchmark::State& state) { RunWorkload(state, kLoop, 2000); }
BENCHMARK(BM_Loop);

void BM_CallHeavy(benchmark::State& state) { RunWorkload(state, kCalls, 5000); }
BENCHMARK(BM_CallHeavy);

void BM_TextHeavy(benchmark::State& state) { RunWorkload(state, kText, 2000); }
BENCHMARK(BM_TextHeavy);

}  // namespace

BENCHMARK_MAIN();
