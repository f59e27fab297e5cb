// CMJScene: the engine-drawn table scene. It makes every tile entity and
// tile control once, at start, off-screen, and afterwards only binds the
// visible tile records to them, shows, hides and re-points them: a fixed
// pool of 336 bindings and 31 controls that is never grown.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/kinds/frame_anim_entity.h"
#include "engine/widgets/button_frame.h"
#include "mjtable/scene/scene_base.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/request_builders.h"
#include "mjtable/scene_link.h"
#include "platform/core/wintypes.h"

class BUTTONFRAME;
class CWnd;
class Control;
class ImageEntity;
class PlaneEntity;

// The link between one tile record and the entity that draws it.
struct MJEntityBinding {
  uint32_t nEntity = 0;
  int32_t nKind = kAreaFree;
  int32_t nView = 0;
  int32_t nIndex = 0;
  int32_t nFace = 0;
  int32_t nDirection = 0;
  int32_t nCode = kMJNoTile;
  int32_t bLocked = 0;
  int32_t nControl = 0;
  int32_t bSelected = 0;
};

// The scene's pictures, by their place in the image table.
enum MJImage : int {
  kImageDice1 = 0,
  kImageStart = 18,
  kImageWin = 13,
  kImageDigits = 14,
  kImageWinds = 15,
  kImageBuff = 19,
  kImageLarge = 25,
  kImageWallBack0 = 26,
  kImageWallBack1 = 27,
  kImageWallFace0 = 28,
  kImageWallFace1 = 29,
  kImageBack0 = 30,
  kImageBack1 = 31,
  kImageMiddle0 = 32,
  kImageSide0 = 36,
  kImageCloth = 39,
  kImageClock = 40,
  kImageClockHand = 41,
  kImageCount = 51,
};

class CMJScene : public CMJSceneBase, public CMJSceneLink {
 public:
  static constexpr int kBindingCount = 337;  // number 0 is never handed out
  static constexpr int kTileControlCount = 31;
  static constexpr int kTileLayer = 2;

  CMJScene();
  ~CMJScene() override;

  // Engine hooks.
  void OnScreenReady() override;
  void OnStart() override;
  void OnStarted() override;
  void OnShutdown() override;
  void OnViewChanged() override;

  // Skin and folders.
  static constexpr int kStyleCount = 3;
  virtual std::string GetProgramFolder();
  // The game's ini file, as the application names it; empty (defaults
  // read, nothing written) without an application.
  virtual std::string GetGameIniPath();
  const std::string& GetStyleName(int i) const { return m_styleNames[i < 0 || i >= kStyleCount ? 0 : i]; }
  int GetSkinIndex() const { return m_nSkinIndex; }
  void SetSkinIndex(int index) { m_nSkinIndex = index < 0 || index >= kStyleCount ? 0 : index; }
  int IsMusicOn() const { return m_bMusic; }
  void SetMusic(int on) { m_bMusic = on != 0; }
  int IsRobot() const { return m_bRobot; }
  int IsHandRunningHere() const { return m_bHandRunning; }
  void SetHandRunning() { SetHandRunningFlag(1); }
  void ClearHandRunning() { SetHandRunningFlag(0); }
  void SetHandRunningFlag(int value) {
    m_bHandRunning = value;
    UpdateSeeHandControl();
  }
  virtual void SetSkinFolder(const char* name);
  virtual void SetSoundFolder(const char* name);
  bool PlayEffectResource(UINT resource_id) override;
  virtual void LoadSkin(const char* name);
  const std::string& GetSkinName() const { return m_skinName; }
  uint32_t GetImageId(int index) const { return index >= 0 && index < kImageCount ? m_images[index] : 0; }

  // The pools: the tile entities with the moving tile, the tile controls.
  virtual void CreateTileEntities();
  virtual void CreateTileControls();
  virtual int FindFreeEntity();
  virtual int FindFreeControl();
  virtual void CheckEntityBindings();
  virtual void UnbindEntity(MJTileRecord* record, int binding);
  virtual void UnbindRecord(MJTileRecord* record);
  virtual void UnbindAllEntities();
  virtual void ReleaseAllTileEntities();
  const MJEntityBinding& Binding(int n) const { return m_bindings[n]; }
  int CountBindingsInUse() const;
  int CountControlsInUse() const;

  // Drawing of the areas.
  void UpdateHand(int view) override;
  virtual void UpdateDiscards(int view);
  virtual void UpdateThrownMark(int view);
  virtual void UpdateFlowers(int view);
  virtual void UpdateWall();

  // Turn clock, deal and the scene's engine events.
  static constexpr uint32_t kEventDealSeat = 210003;
  static constexpr uint32_t kEventDealDone = 210004;
  static constexpr uint32_t kEventFlowersShown = 210006;
  static constexpr uint32_t kEventClockStep = 210038;
  static constexpr uint32_t kTickTimer = 10000;
  static constexpr uint32_t kDealStepMs = 500;
  static constexpr uint32_t kClockStepMs = 100;
  virtual void CreateClockEntities();
  // The dice: two faces side by side in the dice rectangle. The strips
  // dice1-6 hold the left die's faces, dice7-12 the right one's, each
  // rolling over nine frames into its face. Dice 1 and 3 roll on the left,
  // 2 and 4 on the right; 3 and 4 only in a hand of four dice.
  static constexpr int kDiceCount = 4;
  static constexpr int kDiceFaces = 6;
  static constexpr int kDiceFrames = 9;
  static constexpr uint32_t kDiceFrameMs = 60;
  static constexpr uint32_t kDiceHoldMs = 1000;
  static constexpr uint32_t kEventDiceDone = 210002;
  virtual void CreateDiceEntities();
  // Rolls the hand's dice; the deal follows when the last one is gone.
  virtual void RollDiceAnimation();
  // Stops a roll and hides the dice (the table is cleared).
  virtual void HideDice();
  virtual void PlayDealAnimation() { AnimateDeal(); }
  uint32_t DieEntity(int i) const { return i >= 0 && i < kDiceCount ? m_dice[i] : 0; }
  int IsDiceRolling() const { return m_bDiceRolling; }

  // Wind marks: east at the dealer, the others after it against the view
  // numbering, each just outside its seat's hand area.
  virtual void CreateWindMarks();
  virtual POINT GetSeatAnchor(int view);
  virtual void UpdateSeatAnchors();
  // Between hands the table shows no winds: they were the last hand's.
  void HideWindMarks();
  uint32_t WindMarkEntity(int k) const { return k >= 0 && k < kSeatViews ? m_windMarks[k] : 0; }

  // --- Seat plates: each seat's name beside its hand, with its markers ---
  static constexpr int kMarkerTypeCount = 50;
  static constexpr int kMarkerSlots = 10;
  static constexpr int kMarkerDealer = 1;
  struct MJMarkerType {
    int32_t bInUse = 0;
    const char* pName = "";
    ImageFrame frame{};
  };
  struct MJSeatPlate {
    uint32_t nPlate = 0;
    int32_t nMarkers[kMarkerSlots] = {};
    uint32_t nMarkerEntities[kMarkerSlots] = {};
  };
  static constexpr int32_t kPlateWidth = 200, kPlateHeight = 50;
  virtual void CreateSeatFrames();
  // The plates and their markers, the markers' places moved `marker_shift`
  // pixels along the plate.
  void MakeSeatFrames(int32_t marker_shift);
  virtual void PlaceMarker(int slot, int32_t x, int32_t y, Entity* marker);
  // Moves the values above `floor` to the front in their order and fills
  // the rest with it; answers how many were kept.
  static int CompactAboveFloor(int32_t* list, int count, int32_t floor);
  virtual int RefreshSeatEntityList(int view);
  virtual void AddSeatMarker(int view, int32_t type);
  // 1 when the seat's plate holds a marker of the type.
  int HasSeatMarker(int view, int32_t type);
  void UpdatePlayerTexts(int view) override;
  virtual void ResetRoundCounters();
  // The plate of a view position; a spare, unused one for any other.
  MJSeatPlate& SeatPlate(int view);
  const MJMarkerType& MarkerType(int type) const;

  // Seat labels: the box beside the clock.
  virtual void CreateLabelEntities();
  virtual RECT GetLabelAreaRect();
  virtual void UpdateSeatLabels();
  // The label plane hidden while no hand runs (null then, or without a
  // plane); otherwise sized to its area, stored in `area`, and cleared to `back`.
  PlaneEntity* PrepareLabelPlane(COLORREF back, RECT& area);
  uint32_t LabelPlaneEntity() const { return m_labelPlane; }
  void DrawClock() override;
  // The clock shows new seconds at once, not at the next tick.
  void SetClockSeconds(int seconds) override;
  void StartTurnClock() override;
  void ZQ_MoveClockHand(int from, int to) override;
  void OnTimer(uint32_t id) override;
  // The table view's running clock timer, 0 while none runs.
  virtual uint32_t CurrentTickTimerId();
  int OnGameEvent(EngineEvent event) override;
  virtual void AnimateDeal();
  // Every seat's hand records as the deal gives them: standing, the
  // dealer's fourteenth (record 0) among them. Set when the hand's data
  // comes, so that play before the deal is shown changes dealt records.
  void SetDealtRecords();
  virtual void OnThrowSound(int view);
  // The end of the deal: each seat's flowers are shown in turn, then the turn begins.
  virtual void ScheduleFlowerReveal();
  uint32_t ClockFaceEntity() const { return m_clockFace; }

  // Own tiles and the mouse.
  static constexpr uint32_t kEventWatchEnter = 210009;
  static constexpr uint32_t kEventWatchLeave = 210010;
  static constexpr uint32_t kEventTileEnter = 210011;
  static constexpr uint32_t kEventTileLeave = 210012;
  static constexpr uint32_t kEventPengStateClick = 210013;
  static constexpr uint32_t kEventGangChoiceClick = 210014;
  static constexpr uint32_t kEventChiChoiceClick = 210015;
  static constexpr uint32_t kEventThrowClick = 210016;
  static constexpr uint32_t kEventDragBegin = 210017;
  static constexpr uint32_t kEventDragMove = 210018;
  static constexpr uint32_t kEventDragEnd = 210019;
  virtual void BindTileControl(int binding);
  virtual void RebindTileControls();
  virtual int OnTileEntityEvent(const EngineEvent& event);
  virtual void BeginTileDrag(MJTileRecord& record, int binding, POINT mouse);
  virtual void DragTile(MJTileRecord& record, int binding, POINT mouse);
  virtual void EndTileDrag(MJTileRecord& record, int binding);
  virtual void ToggleTileSelected(MJTileRecord& record, int binding);
  virtual void ToggleTileSelectedEx(MJTileRecord& record, int binding);
  virtual void AutoFlowerOrThrow(MJTileRecord& record, int binding);
  virtual void OnPengStateTileClick(MJTileRecord&, int) {}
  void SnapBackOwnTiles() override;
  void SetOperationState(int state) override;
  int GetRaisedTileY();
  int GetRestingTileY();
  // The own actions these clicks lead to (the game's own-turn layer).
  // Each answers 1 when done, 0 when refused, held or not sent.
  virtual int ExecuteChi(const MJTileList& raised);
  virtual int ExecuteConcealedGang(int32_t tile);
  virtual int ExecuteAddedGang(int32_t tile);
  virtual int ExecuteFlower(int index);
  virtual int ExecuteThrow(int index);
  uint32_t TileEntityId(int binding) const { return binding > 0 && binding < kBindingCount ? m_bindings[binding].nEntity : 0; }
  struct MJDragExtra {
    int32_t nDragX = 0, nDragY = 0;
    int32_t bDropped = 0;
    int32_t nGrabOffset = 0;
    int32_t nDragDepth = 0;
  };

  // Voices: each seat speaks its action calls and the tiles it throws from
  // its own voice folder (the seat painter's block of the view position).
  enum MJVoiceCode : int {
    kVoicePengOwn = 0,
    kVoicePeng = 1,
    kVoiceGangOwnTurn = 2,
    kVoiceGangMeld = 3,
    kVoiceGangOwnClaim = 4,
    kVoiceGangClaimKind1 = 5,
    kVoiceGangUnused = 6,
    kVoiceGangClaim = 7,
    kVoiceChiOwn = 8,
    kVoiceChi = 9,
    kVoiceHuOwn = 10,
    kVoiceHu = 11,
    kVoiceFlowerOwn = 12,
    kVoiceFlower = 13,
  };
  // Voice paths are joined in buffers of this size; a longer one plays nothing.
  static constexpr size_t kVoicePathSize = 260;
  // The voice name of a code; empty for a code outside the table.
  virtual const char* GetSoundName(int code);
  // The seat's voice folder; empty for a view without a seat or painter.
  virtual std::string GetSeatSoundFolder(int view);
  virtual void PlaySeatSound(int view, const char* name);
  virtual void PlayTileVoice(int view, int32_t tile);

  // What the router and the application call (the table's life).
  void ResetTable() override;
  void RebuildTable() override;
  void RedrawPart(int area) override;
  // After a hand result, between hands: the table cleared and the start
  // control shown again, pressed at once while auto-play runs so that an
  // auto-played table goes on by itself.
  void EnterTable() override;
  RECT GetHandAreaRect(int view) override { return CMJSceneBase::GetHandAreaRect(view); }
  UINT GetTableViewType() override { return kTableViewEngine; }
  void SetPlayerCount(int count) override { CMJSeatMap::SetPlayerCount(count); }
  void SetSeatCount(int count) override { CMJSeatMap::SetSeatCount(count); }
  void SetTableMode(int mode) override { CMJSeatMap::SetTableMode(mode); }
  void RecordMove(DWORD move_id, std::span<const uint8_t> record) override {
    CMJSceneBase::RecordMove(move_id, record);
  }

  // Server game events. Every body is checked before it indexes anything:
  // a body too short for the fields an event reads, or a chair, view,
  // count, tile or wall position out of range, is logged and dropped.
  static constexpr int32_t kOptionPeng = 0x1;
  static constexpr int32_t kOptionGang = 0x2;
  static constexpr int32_t kOptionChi = 0x4;
  static constexpr int32_t kOptionHu = 0x8;
  static constexpr int32_t kOptionPass = 0x20;
  static constexpr DWORD kMsgGangOnDiscard = 229195;
  static constexpr DWORD kMsgConcealedGang = 229197;
  static constexpr DWORD kMsgAddedGang = 229199;
  void OnNewHandData() override;
  void OnHandResult(std::span<const uint8_t> body) override;
  void OnTileThrown(std::span<const uint8_t> body) override;
  void OnTileDrawn(std::span<const uint8_t> body) override;
  void OnSeeHandAnswer(std::span<const uint8_t> body) override;
  void OnTilesDealt(std::span<const uint8_t> body) override;
  void OnActionTimeout(std::span<const uint8_t> body) override;
  void OnPengClaimed(std::span<const uint8_t> body) override;
  void OnPengMeld(std::span<const uint8_t> body) override;
  void OnChiClaimed(std::span<const uint8_t> body) override;
  void OnChiMeld(std::span<const uint8_t> body) override;
  void OnGangClaimed(std::span<const uint8_t> body) override;
  void OnGangMeld(DWORD message_id, std::span<const uint8_t> body) override;
  void OnFlowerReplaced(std::span<const uint8_t> body) override;
  void OnPlayerLeftOrBack(std::span<const uint8_t> body) override;
  // A seat's standing tiles turned back to faces this client does not know.
  virtual void HideHandFaces(int view);
  virtual void RefreshAfterResume();
  // The seat at the view takes the turn: its clock, with the countdown sound or not.
  void TakeTurn(int view, int countdown);

  // What the events drive beside the operation buttons and the toolbar
  // (declared with them below).
  virtual void AddFlowerTile(int view, int32_t tile);
  virtual void KillActionTimers();

  // --- Operation buttons, own actions and the toolbar ---
  static constexpr uint32_t kEventStartClick = 210021;
  static constexpr uint32_t kEventSeeHandClick = 210022;
  static constexpr uint32_t kEventChiClick = 210023;
  static constexpr uint32_t kEventPengClick = 210024;
  static constexpr uint32_t kEventGangClick = 210025;
  static constexpr uint32_t kEventHuClick = 210026;
  static constexpr uint32_t kEventPassClick = 210027;
  static constexpr uint32_t kEventMusicClick = 210028;
  static constexpr uint32_t kEventSkinClick = 210029;
  static constexpr uint32_t kEventSortClick = 210030;
  static constexpr uint32_t kEventAutoPlayClick = 210031;
  static constexpr uint32_t kEventAutoPlayLeftClick = 210032;
  static constexpr uint32_t kEventAutoPlayRightDown = 210033;
  static constexpr uint32_t kEventButtonEnter = 210034;
  static constexpr uint32_t kEventScreenshotClick = 210035;
  static constexpr uint32_t kEventDrawFlightEnd = 210054;
  static constexpr uint32_t kEventThrowFlightEnd = 210055;
  static constexpr uint32_t kEventWildFlashEnd = 210058;
  static constexpr int kButtonCount = 5;
  // Image frames of the button strip: 0-4 the captions, 5 the cancel caption.
  static constexpr int kFrameGang = 1;
  static constexpr int kFrameChi = 2;
  static constexpr int kFrameCancel = 5;
  static constexpr int kButtonCell = 40;
  // On a small screen a name plate's centre stands this far out of its
  // seat's hand area.
  static constexpr int32_t kSmallPlateGap = 5;
  static constexpr int kAutoPlayOn = 3;
  static constexpr int kAutoPlayDelay = 2;
  static constexpr int kScreenshotQuality = 75;

  // Offers of the buttons 1-5; any other index reads a spare, empty offer.
  MJOperationOffer& Offer(int index);
  // Made by the toolbar.
  virtual void CreateOperationButtons();
  virtual void CreateStartControl();
  virtual void SetOperationButton(int index, int on);
  void ClearOperationButtons(int on) override;
  // The operation buttons with the toolbar beside them.
  virtual void ShowOperationButtons(int show);
  // The five operation buttons alone; the toolbar stays as it is.
  void ShowOperationButtonSet(int show);
  virtual void LayoutOperationButtons();
  virtual void UpdateOperationButtons();
  virtual void ResetOperationButtons();
  virtual void CheckConcealedGang();
  virtual void ShowHuButton(uint32_t bits);
  int IsOperationButtonOn(int index) const;
  // Whether any of the five buttons takes clicks.
  bool AnyOperationButtonOn() const;
  int GetOperationButtonFrame(int index) const;
  uint32_t OperationControlId(int index) const;
  // The start control: shown between hands to a seated player, who presses
  // it to say he is ready; hidden while a hand runs.
  virtual void ShowStartControl(int show);
  uint32_t StartControlId() const { return m_startControl; }
  virtual void SetOperationButtonFrame(int index, int frame);
  int OnToolbarEvent(const EngineEvent& event);
  int OnActionEvent(const EngineEvent& event);

  // The button handlers.
  virtual void OnPengButton();
  virtual void OnGangButton();
  virtual void OnChiButton();
  virtual void OnHuButton() { DeclareHu(); }
  virtual void OnPassButton();
  virtual void OnStartPressed();
  // The action steps.
  virtual int DeclareHu();
  // An accepted claim: nothing pending, no choice open, the throw's time.
  void BeginThrowAfterClaim();
  virtual int ExecutePeng();
  virtual int ExecuteGangOnDiscard();
  virtual int ExecuteDraw();
  void OnClockTimeout() override;
  // One run-out, one action: the table's word that the time ran out
  // (229165) acts only while the clock has not run out since the table
  // last gave the own seat its time, or while a held action waits for it.
  void OnClockRanOut() override;
  // The time-out's throw (or flower) of the own record `index`: nonzero
  // when the seat moved, which counts toward auto-play (CountTimedOutMove):
  // three time-outs in a row switch it on.
  int ThrowOnTimeout(int index);
  void CountTimedOutMove(int moved);
  // The one-second tick, and an auto-play step while auto-play is on.
  void OnClockTick() override;
  virtual void AutoPlayStep();
  // Starts a timer of the table view (10 the automatic draw, 11 the automatic throw).
  virtual void StartTableTimer(uint32_t id, uint32_t ms);
  virtual void KillTableTimer(uint32_t id);
  virtual void StartOperationTimer();
  void SetAutoPlayParam(int flag) { m_bThrowWithHand = flag; }
  int GetAutoPlayParam() const { return m_bThrowWithHand; }
  int IsActionPending() const { return m_bActionPending; }
  // The chow, kong-on-a-discard and added-kong requests as the action steps
  // send them, answering the server's reply code.
  virtual DWORD SendChiStep(int32_t a, int32_t b, MJMeldRecord& record);
  virtual DWORD SendGangOnDiscardStep(MJMeldRecord& record, MJTileAnswer& answer);
  virtual DWORD SendAddedGangStep(int32_t a, int32_t b, int32_t c, MJMeldRecord& record, MJTileAnswer& answer);
  int GetAutoPlayState() const { return m_nAutoPlayState; }
  void SetAutoPlayState(int state) { m_nAutoPlayState = state; }
  // The tick counter between two auto-play steps, for a game's own step.
  int GetAutoPlayTicks() const { return m_nAutoPlayTicks; }
  void SetAutoPlayTicks(int ticks) { m_nAutoPlayTicks = ticks; }
  int GetAutoPlayDelay() const { return m_nAutoPlayDelay; }
  // The game's auto-play weights, read once at start; none here.
  virtual void LoadAiWeights() {}
  // The moving tile of the own draw and throw.
  uint32_t MovingTileEntity() const { return m_movingTile; }
  // Pauses of the own steps (the engine's frames stand still meanwhile).
  virtual void PauseMs(DWORD ms);
  CMJRequestBuilders& Requests();

  // The toolbar.
  virtual void SetAutoPlay();
  int IsAutoPlayOn() const { return m_bAutoPlayShown; }
  virtual void SaveScreenshot();
  virtual int CaptureDesktopToJpeg(const char* path, int quality);
  virtual void AskToSeeHand();
  // The see-hand control takes clicks only while an ask can be made: a
  // watcher, a hand running whose faces he does not see, no ask of the last
  // 15 seconds; otherwise it stands dimmed.
  void UpdateSeeHandControl();
  bool IsSeeHandControlOn() const { return !m_bSeeHandDimmed; }
  virtual void ToggleMusic();
  virtual void ChangeSkin();
  virtual void OnSortButton();
  virtual void PlayWinEffect(int view);
  // The cell of the win picture that circles a tile's face: the picture
  // holds one cell per cell of the face strip.
  ImageFrame WinPictureCell(int32_t tile);
  // The screenshot's file: program folder, temp, the name from the time.
  std::string ScreenshotPath(const SYSTEMTIME& time);
  virtual void AppendChat(const char* markup);

  // --- Table-view timers, the flower reveal, the toolbar's controls, the
  // auto-play indicator and the sort pointer ---
  static constexpr uint32_t kSeeHandTimer = 7;
  static constexpr uint32_t kAutoDrawTimer = 10;
  static constexpr uint32_t kAutoThrowTimer = 11;
  static constexpr uint32_t kEventFlowerSeat = 210005;
  static constexpr uint32_t kEventBarCollapsed = 210039;
  static constexpr uint32_t kEventMouseLeft = 210050;
  static constexpr uint32_t kEventBarEnter = 210048;
  static constexpr uint32_t kEventBarLeave = 210049;
  static constexpr uint32_t kEventShowTip = 210051;
  static constexpr uint32_t kEventHideTip = 210052;
  static constexpr uint32_t kEventSortArrived = 210056;
  static constexpr uint32_t kFlowerRevealStepMs = 300;
  static constexpr int kToolButtonCount = 5;
  // The table view's timers other than the clock's tick (7 the see-hand
  // lock, 10 the automatic draw, 11 the automatic throw); others are ignored.
  virtual void OnTableTimer(uint32_t id);
  uint32_t GetAutoDrawTimerId() const { return m_nAutoDrawTimerId; }
  uint32_t GetAutoThrowTimerId() const { return m_nAutoThrowTimerId; }
  // One seat's flowers shown with the tile sound (engine event 210005).
  virtual void OnFlowerSound(int view);
  // The toolbar: start and see-hand controls, the operation buttons, the
  // tool buttons in the system bar, the bar's arrow; made once at start,
  // off-screen, before everything else the table makes.
  virtual void CreateToolbar();
  virtual void LayoutToolbar();
  virtual void ShowToolbar(int show);
  virtual void SetupOperationEvents();
  virtual void CollapseSystemBar();
  virtual void ExpandSystemBar();
  // The tip a tool button shows; made with the table's last entities.
  void CreateTooltip();
  virtual void ShowTooltip(const char* text);
  virtual void HideTooltip();
  // A creation step for a game's own entities, before the table's last ones.
  virtual void CreateExtraEntities() {}
  // The table's last entities: the auto-play indicator, the tool tip and the
  // sort pointer.
  virtual void CreateTableEntities();
  // The game's entities of every hand, made once the table is set up; the
  // mahjong layer has none.
  virtual void CreateCommonEntities() {}
  // The auto-play indicator over the seat labels and its recolouring.
  virtual void CreateAutoPlayIndicator();
  virtual void ShowAutoPlayIndicator(int show);
  // Where the indicator's centre stands: the centre of the label box here;
  // a game whose label leaves room elsewhere puts it there, clear of the
  // clock and the label's writing.
  virtual POINT GetAutoPlayIndicatorCentre();
  // The sort pointer that sweeps along the own hand before it is sorted.
  virtual void CreateSortPointer();
  virtual void OnSortArrived();
  int OnToolbarMiscEvent(const EngineEvent& event);
  uint32_t SeeHandControlId() const { return m_seeHandControl; }
  // Tool buttons in the bar's order: music, skin, sort, auto-play, screenshot.
  uint32_t ToolControlId(int slot) const { return slot >= 0 && slot < kToolButtonCount ? m_toolControls[slot] : 0; }
  BUTTONFRAME* SystemBar();
  // The hand areas of a normal screen keep clear of the bar's height.
  int32_t GetSystemBarHeight() override;
  uint32_t AutoPlayIndicatorEntity() const { return m_autoPlayIndicator; }
  uint32_t SortPointerEntity() const { return m_sortPointer; }
  uint32_t SortSequence() const { return m_sortSequence; }
  uint32_t TooltipEntity() const { return m_tooltip; }
  // The robot's start when the table starts.
  virtual void OnStartedPlay();
  // Tells the server the client's state; nothing in the table calls it.
  virtual void SendStateNotice();
  // The auto-play button's click: live while auto-play is off.
  void SetAutoPlayButtonClick(int on);

 private:
  CWnd* TableViewWindow();
  // The system bar's pieces from the current skin.
  void RebuildBarPieces();
  // Two sets, used in turn: the bar rebuilds its pieces only for a style
  // it has not got.
  ImageFrame m_barPieceSets[2][3];
  ButtonFrameStyle m_barStyles[2];
  int m_barStyleIndex = 0;
  const ImageFrame* BarPieces() const { return m_barPieceSets[m_barStyleIndex]; }
  ButtonFrameStyle* BarStyle() { return &m_barStyles[m_barStyleIndex]; }
  uint32_t m_nAutoDrawTimerId = 0;
  uint32_t m_nAutoThrowTimerId = 0;
  int32_t m_flowerViews[kSeatViews] = {};
  uint32_t m_seeHandControl = 0;
  bool m_bSeeHandDimmed = false;
  bool m_bSeeHandLocked = false;
  uint32_t m_toolControls[kToolButtonCount] = {};
  uint32_t m_systemBar = 0;  // the bar's registration id
  uint32_t m_barArrow = 0;
  uint32_t m_tooltip = 0;
  uint32_t m_autoPlayIndicator = 0;
  uint32_t m_autoPlayApply = 0;
  uint32_t m_sortPointer = 0;
  uint32_t m_sortSequence = 0;
  uint32_t m_sortParticles[5] = {};
  // The winning tile of the last hand result, shown by the win picture.
  int32_t m_nWinningTile = -1;
  // Each seat's win picture and sparks: a result sent again replaces them
  // rather than piling a second effect onto the table.
  std::array<std::vector<uint32_t>, 4> m_winEffectIds;
  std::string m_tipText;
  // --- end of the timers, flower reveal and toolbar block ---

 protected:
  void SetActionPending(int pending) { m_bActionPending = pending; }
  ImageEntity* TileEntity(int binding);
  // Binds and shows the visible records of a discard or flower row.
  void UpdateTileRow(int kind, int view, const RECT& area, int count);
  // Takes a free binding for a record; 0 when the pool is exhausted.
  int BindRecord(MJTileRecord& record, int kind, int view, int index);
  // Shows a binding's entity: picture cell, size, centre and depth.
  void ShowTile(int binding, int image, int32_t source_x, int32_t w, int32_t h, int32_t cx, int32_t cy, int32_t depth);
  uint32_t LoadPicture(int index, const char* file, const char* key, uint32_t colour_key);
  // The skin's table cloth as the engine's background, scaled to the screen.
  void SetTableCloth();

 private:
  MJEntityBinding m_bindings[kBindingCount];
  uint32_t m_controls[kTileControlCount + 1] = {};
  int32_t m_controlBinding[kTileControlCount + 1] = {};
  uint32_t m_images[kImageCount] = {};
  std::string m_skinName = "Classic";
  std::string m_styleNames[kStyleCount] = {"Classic", "Classic", "Classic"};
  int m_nSkinIndex = 0;
  int m_bMusic = 0;
  int m_bRobot = 0;
  int m_bHandRunning = 0;
  bool m_started = false;
  uint32_t m_clockFace = 0, m_clockHand = 0, m_clockTens = 0, m_clockUnits = 0;
  uint32_t m_clockSequence = 0;
  uint32_t m_labelPlane = 0;
  uint32_t m_dice[kDiceCount] = {};
  // Frame sequences of the dice strips, left die's faces first; the dice
  // entities play them and hold no copy.
  std::array<FrameSequence, 2 * kDiceFaces> m_diceSequences;
  // The apply sequences of the left and right dice.
  uint32_t m_diceColumns[2] = {};
  int32_t m_bDiceRolling = 0;
  uint32_t m_windMarks[kSeatViews] = {};
  MJMarkerType m_markerTypes[kMarkerTypeCount];
  MJSeatPlate m_seatPlates[kSeatViews + 1];
  // Paths of the hand's turns and the deal's seats, kept here while their
  // events are pending (the engine does not own them).
  int32_t m_clockPath[kClockPathSize] = {};
  // Set when play moved the clock after the table was reset for a hand:
  // the hand data's turn is then older than what the table shows.
  bool m_bTurnMovedSinceReset = false;
  int32_t m_dealViews[kSeatViews] = {};
  MJDragExtra m_dragExtra;

  // Operation buttons and own actions.
  MJOperationOffer m_offers[kButtonCount + 2];
  uint32_t m_buttonControls[kButtonCount + 1] = {};
  uint32_t m_startControl = 0;
  int32_t m_buttonOn[kButtonCount + 1] = {};
  int32_t m_buttonFrame[kButtonCount + 1] = {};
  int32_t m_bActionPending = 0;
  // The clock ran out and its action was taken; the time-out's own steps
  // (the draw's throw time) leave it so, the table's next time clears it.
  bool m_bClockRanOut = false;
  bool m_bInTimeout = false;
  // The clock ran out before the deal's end started its ticks; the table's
  // next time for the seat (its draw, a new offer) makes it void.
  bool m_bRunOutDuringDeal = false;
  // From the dice to the deal's end: an offer made meanwhile stays hidden
  // until the own hand is shown and the buttons stand at their places.
  bool m_bDealShown = false;
  // The engine's time when the clock's seconds were last set.
  uint32_t m_clockSetMs = 0;
  int32_t m_nAutoPlayState = 0;
  int32_t m_nAutoPlayTicks = 0;
  int32_t m_nAutoPlayDelay = kAutoPlayDelay;
  int32_t m_bThrowWithHand = 0;
  int32_t m_bAutoPlayShown = 0;
  uint32_t m_movingTile = 0;
  std::unique_ptr<CMJRequestBuilders> m_requests;
};
