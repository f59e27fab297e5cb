// Running instances: the run loop, calls from a script, starting a script
// by name, and the engine events that resume or start instances.
#include <algorithm>
#include <new>

#include "platform/core/time.h"

#include "script/script_interpreter.h"
#include "script/statement_execution.h"
#include "script/text_readers.h"

namespace {

// The instance itself counts, so one without a caller has depth 1. With a limit of 100, the
// hundredth instance in a chain can run but cannot make a serial script call.
int SerialDepth(const ScriptRecord* instance) {
  int depth = 0;
  for (const ScriptRecord* p = instance; p; p = p->caller) ++depth;
  return depth;
}

}  // namespace

// The raw pointer returned is owned by running_. It stays valid while that vector grows, since the
// vector holds unique_ptrs, and lasts until EndInstance takes the instance out.
ScriptRecord* ScriptInterpreter::NewInstance(const ScriptRecord& compiled) {
  std::unique_ptr<ScriptRecord> instance;
  if (spare_.empty()) {
    instance = std::make_unique<ScriptRecord>(compiled);
  } else {
    instance = std::move(spare_.back());
    spare_.pop_back();
    instance->ReuseAs(compiled);
  }
  // Must follow ReuseAs, which copies the compiled record's run_id. A fresh id tells apart two
  // runs that use the same spare record, and so the same address.
  instance->run_id = NextRunId();
  running_.push_back(std::move(instance));
  return running_.back().get();
}

// Compares addresses without reading through the pointer, so it can be asked about an instance
// that no longer exists.
bool ScriptInterpreter::IsRunning(const ScriptRecord* instance) const {
  return std::any_of(running_.begin(), running_.end(),
                     [instance](const std::unique_ptr<ScriptRecord>& p) { return p.get() == instance; });
}

uint32_t ScriptInterpreter::FailRun(ScriptRecord* instance, std::string_view message) {
  instance->error_text = ScriptValue::Text(FormatMessage(message, instance->name.View()));
  instance->status = kScriptError;
  ReportError(instance->error_text);
  return kScriptError;
}

uint32_t ScriptInterpreter::RunScript(ScriptRecord* instance) {
  // Serial calls, resumed callers and scripts started from scripts all nest
  // runs on the stack; too deep a nest is a script error, not a crash.
  if (run_depth_ >= kMaxRunDepth) return FailRun(instance, "脚本%s嵌套运行过深,已被终止!");
  // Set by the outermost run alone; nested runs share what is left. With the clock at 5000 and a
  // budget of 2000, a call begun at 6500 still has to finish by 7000.
  if (run_depth_ == 0) run_deadline_ms_ = (clock_ ? clock_() : GetTickCount64()) + time_budget_ms_;
  ++run_depth_;
  active_.push_back(instance);
  uint32_t result;
  try {
    result = RunStatements(instance);
  } catch (const std::bad_alloc&) {
    // Only this instance fails; what it held is freed with it later.
    instance->values.clear();
    // Clearing keeps the vector's buffer; this asks for it to be released, so that there is memory
    // for building the message below.
    instance->values.shrink_to_fit();
    try {
      result = FailRun(instance, "脚本%s内存不足,已被终止!");
    } catch (const std::bad_alloc&) {
      // Reached when even the message could not be allocated. These assignments need no memory, so
      // the failure is still recorded.
      instance->status = kScriptError;
      result = kScriptError;
    }
  }
  active_.pop_back();
  --run_depth_;
  return result;
}

uint32_t ScriptInterpreter::RunStatements(ScriptRecord* instance) {
  uint64_t executed = 0;
  uint64_t next_clock_look = kClockInterval;
  while (true) {
    // The count is local to this call, so an instance resumed after a wait starts again from zero.
    if (executed >= statement_limit_) return FailRun(instance, "脚本%s执行的语句过多,已被终止!");
    if (executed >= next_clock_look) {
      next_clock_look = executed + kClockInterval;
      if ((clock_ ? clock_() : GetTickCount64()) > run_deadline_ms_) {
        return FailRun(instance, "脚本%s运行超时,已被终止!");
      }
    }
    // Statements run in one go up to the next look at the clock.
    uint64_t step = 0;
    // Both checks above leave at least one statement to run. With a limit of 100 and 64 executed,
    // the next look is at 128 and the batch is min(100, 128) - 64 = 36.
    uint32_t result = ExecuteStatements(*instance, std::min(statement_limit_, next_clock_look) - executed, step);
    executed += step;
    executed_statements_ += step;
    if (result == kScriptError) {
      instance->status = kScriptError;
      ReportError(instance->error_text);
      return kScriptError;
    }
    if (result == kScriptCallWanted) {
      uint32_t call = CallFunction(instance);
      // The instance is not ended here: it stays in running_ with its position and values, so that
      // a later event or a finished callee can resume it.
      if (call == kScriptSuspended || call == kScriptReserved) return call;
      if (call == kScriptError) {
        instance->status = kScriptError;
        ReportError(instance->error_text);
        return kScriptError;
      }
      continue;
    }
    if (result == kScriptEnded) {
      // The instance may be destroyed or lying in spare_ after this call, so nothing may be read
      // from it any more.
      EndInstance(instance);
      return kScriptEnded;
    }
  }
}

// Hands the results to the caller, retires the instance, then resumes a caller that was waiting.
// The caller pointer and run id are copied first because the instance may be gone by the time they
// are needed. A caller no longer in running_ is ignored.
void ScriptInterpreter::EndInstance(ScriptRecord* instance) {
  ScriptRecord* caller = instance->caller;
  uint32_t run_id = instance->run_id;
  if (caller && !IsRunning(caller)) caller = nullptr;
  if (caller) caller->TakeValues(instance->values);
  auto ended = std::find_if(running_.begin(), running_.end(),
                            [instance](const std::unique_ptr<ScriptRecord>& p) { return p.get() == instance; });
  if (ended != running_.end()) {
    // The move leaves an empty pointer in running_, which the erase removes. When the spares are
    // full nothing is moved, and the erase frees the instance.
    if (spare_.size() < kSpareInstances) spare_.push_back(std::move(*ended));
    running_.erase(ended);
  }
  // An awaited id of 0 means the caller is still inside CallFunction on the stack and goes on by
  // itself; running it from here as well would execute it twice.
  if (caller && caller->awaited_run_id != 0 && caller->awaited_run_id == run_id) {
    caller->awaited_run_id = 0;
    RunScript(caller);
  }
}

// Tables come first, then the extension hook, then scripts, so a built-in function hides a script
// of the same name.
uint32_t ScriptInterpreter::CallFunction(ScriptRecord* instance) {
  uint32_t result = CallBuiltinFunction(instance);
  if (result != kScriptNotHandled) return result;
  result = CallExtensionFunction(instance);
  if (result != kScriptNotHandled) return result;

  auto it = scripts_.find(instance->called_function.View());
  if (it == scripts_.end()) {
    ReportError(ScriptValue::Text(FormatMessage(
        "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>%s",
        instance->name.View(), instance->called_function.View())));
    return kScriptError;
  }
  bool parallel = instance->parallel_count > 0;
  if (!parallel && SerialDepth(instance) >= kMaxSerialCallDepth) return ReportCallFailure(instance, 30);

  ScriptRecord* callee = NewInstance(it->second);
  callee->ClearValues();
  // Empties the caller's list, so the results that EndInstance hands back later take the place of
  // the arguments.
  callee->TakeValues(instance->values);
  if (parallel) {
    // Each parallel call uses up one count. The callee only starts when the host delivers the
    // event, and the caller goes on at once without results from it.
    --instance->parallel_count;
    host_.PostScriptEvent(kScriptEventStartParallel, callee);
    return kScriptGoOn;
  }
  callee->caller = instance;
  uint32_t run = RunScript(callee);
  if (run == kScriptError || run == kScriptReserved) return run;
  if (run == kScriptSuspended) {
    // The callee may be read here because a suspended instance is still in running_. After
    // kScriptEnded the pointer may already be dangling.
    instance->awaited_run_id = callee->run_id;
    instance->status = kScriptSuspended;
    return kScriptSuspended;
  }
  return kScriptGoOn;
}

uint32_t ScriptInterpreter::StartScript(const ScriptValue& name, const ScriptValue& args) {
  auto it = scripts_.find(name.View());
  if (it == scripts_.end()) {
    ReportError(ScriptValue::Text(FormatMessage("<break;break;>   脚本运行错误,%s不存在!<break;break>", name.View())));
    return kScriptError;
  }
  ScriptRecord* instance = NewInstance(it->second);
  // Empty args leave the values copied from the compiled record as they are; otherwise the text's
  // items replace them.
  if (args.Length() > 0) {
    instance->ClearValues();
    instance->SetValuesFromText(args.View());
  }
  return RunScript(instance);
}

uint32_t ScriptInterpreter::HandleScriptEvent(uint32_t event_id, ScriptRecord* instance) {
  if (event_id != kScriptEventResume && event_id != kScriptEventStartParallel) return 1;
  // Only a live instance that has neither failed nor is running right now
  // goes on; a stale or re-entrant event is dropped.
  bool active = std::find(active_.begin(), active_.end(), instance) != active_.end();
  // IsRunning has to be tested before status, since a stale pointer must not be read through.
  if (IsRunning(instance) && !active && instance->status != kScriptError) RunScript(instance);
  return 0;
}
