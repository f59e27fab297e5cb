// ScriptInterpreter: compiles ".script" texts into named ScriptRecords and
// runs them as instances. One per engine facade; single-threaded.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script_interface.h"
#include "script/script_host.h"
#include "script/script_record.h"
#include "script/script_status.h"
#include "script/script_value.h"

class ScriptInterpreter : public ScriptInterpreterInterface {
 public:
  // Function-table flags.
  static constexpr uint32_t kCreateFunctions = 1;
  static constexpr uint32_t kEntityFunctions = 2;
  static constexpr uint32_t kResourceFunctions = 4;
  // Work areas of the expression compiler.
  static constexpr int kOperatorStackSize = 40;
  static constexpr int kPostfixQueueSize = 60;
  static constexpr int kOperandStackSize = 60;
  static constexpr int kTemporaries = 5;
  // A serial call deeper than this fails, so a self-calling script ends.
  static constexpr int kMaxSerialCallDepth = 100;
  // Runs nested on the stack (serial calls, resumed callers, scripts
  // started from scripts) beyond this fail.
  static constexpr int kMaxRunDepth = 200;
  // Statements one run may execute before it is stopped as endless.
  static constexpr uint64_t kDefaultStatementLimit = 100'000'000;
  // Milliseconds a run may hold the user-interface thread (with the runs
  // it nests) before it is stopped; statements whose cost grows with a text
  // make the statement limit alone too loose a bound.
  static constexpr uint64_t kDefaultTimeBudgetMs = 2000;
  // Ended instances kept for reuse, so that a call allocates no frame.
  static constexpr size_t kSpareInstances = 8;
  // Statements between two looks at the clock.
  static constexpr uint64_t kClockInterval = 64;
  // Milliseconds of a monotonic clock.
  using Clock = std::function<uint64_t()>;

  explicit ScriptInterpreter(ScriptHost& host);
  ~ScriptInterpreter() override;
  ScriptInterpreter(const ScriptInterpreter&) = delete;
  ScriptInterpreter& operator=(const ScriptInterpreter&) = delete;

  // What the engine calls: compile a resource's text (the number of script
  // blocks, or -1 after the first error, which has been reported), enable
  // the function tables, and the two counts of its system overlay.
  int Compile(const ScriptValue& source, unsigned reserved = 0);
  // The resource manager's form: the resource's bytes as a text value.
  int32_t Compile(std::string_view source) override { return Compile(ScriptValue::Text(source)); }
  void EnableCreateFunctions() override { function_flags_ |= kCreateFunctions; }
  void EnableEntityFunctions() override { function_flags_ |= kEntityFunctions; }
  void EnableResourceFunctions() override { function_flags_ |= kResourceFunctions; }
  uint32_t GetLoadedScriptCount() const override { return static_cast<uint32_t>(scripts_.size()); }
  uint32_t GetRunningScriptCount() const override { return static_cast<uint32_t>(running_.size()); }
  uint32_t GetFunctionFlags() const { return function_flags_; }

  // Starts a compiled script; args is a comma-separated text. The result of
  // its run: 10000, 11000 or 13000 (or 14000 passed on).
  uint32_t StartScript(const ScriptValue& name, const ScriptValue& args);
  // The engine's events 131 and 132 for this interpreter's control: runs
  // the instance and returns 0; 1 for any other event.
  uint32_t HandleScriptEvent(uint32_t event_id, ScriptRecord* instance);

  // Plugs in a table of built-in functions.
  void SetFunctionTable(ScriptFunctionTableKind kind, std::unique_ptr<ScriptFunctionTable> table);

  virtual uint32_t RunScript(ScriptRecord* instance);
  virtual uint32_t CallFunction(ScriptRecord* instance);
  virtual uint32_t CallExtensionFunction(ScriptRecord* instance);
  virtual void ReportError(const ScriptValue& text);
  virtual uint32_t ReportCallFailure(ScriptRecord* instance, uint32_t code);
  uint32_t CallBuiltinFunction(ScriptRecord* instance);
  uint32_t NextRunId() { return ++run_id_counter_; }

  // Compilation steps, open for the engine's console and for tests.
  ScriptValue RewriteScript(const ScriptValue& block);
  ScriptValue CompileExpression(std::string_view expression);

  const ScriptRecord* FindScript(std::string_view name) const;
  const ScriptVariables& Globals() const { return globals_; }
  void SetStatementLimit(uint64_t limit) { statement_limit_ = limit; }
  void SetTimeBudget(uint64_t milliseconds) { time_budget_ms_ = milliseconds; }
  // Replaces the clock (the tick count by default), so tests decide time.
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  // Statements executed by every run so far (for measurements).
  uint64_t GetExecutedStatementCount() const { return executed_statements_; }
  ScriptHost& Host() { return host_; }

 private:
  struct PostfixEntry {
    ScriptValue token;
    int count = 0;  // -1 operand, 0 punctuation or bare word, else operands taken
    bool unary = false;  // a unary minus: binds tighter than any operator
  };

  ScriptValue RewriteStatement(std::string_view statement);
  void ResetExpressionStacks();
  bool EmitPostfix(const ScriptValue& token, int count);
  bool ToPostfix(const ScriptValue& token, int count);
  bool PushUnaryMinus();
  ScriptValue NewTempName() const;
  bool PushOperand(const ScriptValue& token);
  void FailExpression(std::string_view message, std::string_view expression);
  ScriptRecord* NewInstance(const ScriptRecord& compiled);
  bool IsRunning(const ScriptRecord* instance) const;
  void EndInstance(ScriptRecord* instance);
  uint32_t RunStatements(ScriptRecord* instance);
  uint32_t FailRun(ScriptRecord* instance, std::string_view message);

  ScriptHost& host_;
  uint32_t function_flags_ = 0;
  uint32_t run_id_counter_ = 0;
  std::map<std::string, ScriptRecord, std::less<>> scripts_;
  std::vector<std::unique_ptr<ScriptRecord>> running_;
  std::vector<std::unique_ptr<ScriptRecord>> spare_;  // ended, their buffers kept
  ScriptVariables globals_;
  std::array<std::unique_ptr<ScriptFunctionTable>, 4> tables_;
  uint64_t statement_limit_ = kDefaultStatementLimit;
  uint64_t time_budget_ms_ = kDefaultTimeBudgetMs;
  Clock clock_;
  uint64_t run_deadline_ms_ = 0;  // of the outermost run on the stack
  int run_depth_ = 0;
  std::vector<ScriptRecord*> active_;  // instances whose run is on the stack
  uint64_t executed_statements_ = 0;

  // Expression work areas, fixed in size; overflowing them fails the
  // expression with a message.
  std::array<PostfixEntry, kOperatorStackSize> operator_stack_;
  std::array<PostfixEntry, kPostfixQueueSize> postfix_queue_;
  std::array<ScriptValue, kOperandStackSize> operand_stack_;
  int operator_count_ = 0;
  int postfix_count_ = 0;
  int operand_count_ = 0;
  std::string expression_error_;  // set when an expression could not be compiled
};
