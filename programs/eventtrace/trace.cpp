// The sequence counter, the last-event records of the four window slots, the
// logging callbacks, the on-screen trace and the toolkit's message handlers.
#include "trace.h"

#include <cstdio>
#include <cstdlib>

#include <quillwin/quillwin.h>

#include "tracetext.h"

// Filled in by main() as it creates the windows, and compared by windowSlot(). Toolkit window ids
// start at 1, so 0 stands for a window not created yet.
int mainWindow = 0;
int secondWindow = 0;
int subWindow = 0;
int subSubWindow = 0;

// 64 bits: the idle callback alone adds about 10^5 a second, which would run
// an int over within hours.
static long long sequenceNumber = 0;

// One slot each for the main window, the second window, the subwindow and the subsubwindow, in the
// order windowSlot() tests them.
enum { NUM_SLOTS = 4 };

// Used for the entry, visibility and window status events, which carry a single value. As in the
// other records, sequence is the number of the console line that reported the event, and seen
// stays 0 until the first such event.
struct StateRecord {
    long long sequence;
    int seen;
    int state;
};

struct SizeRecord {  // reshape: width, height; position: x, y
    long long sequence;
    int seen;
    int first, second;
};

// Serves ordinary and special keys, pressed and released; which kind it was follows from the array
// holding the record.
struct KeyRecord {
    long long sequence;
    int seen;
    int key, x, y, modifiers;
};

struct JoystickRecord {
    long long sequence;
    int seen;
    int buttons, x, y, z;
};

struct ButtonRecord {  // mouse: button, state; mouse wheel: wheel, direction
    long long sequence;
    int seen;
    int button, state, x, y, modifiers;
};

struct MotionRecord {
    long long sequence;
    int seen;
    int x, y, modifiers;
};

// Each array keeps just the latest event of its kind per window, since a new one overwrites the
// old. Static storage starts zeroed, so seen is 0 and traceDisplay() leaves out events that have
// not happened.
static StateRecord entryRecords[NUM_SLOTS];
static StateRecord visibilityRecords[NUM_SLOTS];
static StateRecord windowStatusRecords[NUM_SLOTS];
static SizeRecord reshapeRecords[NUM_SLOTS];
static SizeRecord positionRecords[NUM_SLOTS];
static KeyRecord keyRecords[NUM_SLOTS];
static KeyRecord keyUpRecords[NUM_SLOTS];
static KeyRecord specialRecords[NUM_SLOTS];
static KeyRecord specialUpRecords[NUM_SLOTS];
static JoystickRecord joystickRecords[NUM_SLOTS];
static ButtonRecord mouseRecords[NUM_SLOTS];
static ButtonRecord mouseWheelRecords[NUM_SLOTS];
static MotionRecord motionRecords[NUM_SLOTS];
static MotionRecord passiveMotionRecords[NUM_SLOTS];

// Shared by all on-screen lines; each is drawn before the next is formatted. Text beyond 255
// characters is cut off.
static char textLine[256];

// Returns the id of the current window, which during a window callback is the one the event
// belongs to, and stores its slot unless slot is null. An id that matches none of the first three
// gets slot 3, so the index is always within the record arrays.
static int windowSlot(int *slot)
{
    int window = glutGetWindow();
    if (slot) {
        if (window == mainWindow)
            *slot = 0;
        else if (window == secondWindow)
            *slot = 1;
        else if (window == subWindow)
            *slot = 2;
        else
            *slot = 3;
    }
    return window;
}

// Draws at the current raster position, which traceDisplay() sets. The line end in the callers'
// formats moves that position to the start of the next line down, so successive calls stack up
// without computing coordinates.
static void drawTextLine(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(textLine, sizeof textLine, format, arguments);
    va_end(arguments);
    glutBitmapString(GLUT_BITMAP_HELVETICA_12, (const unsigned char *)textLine);
}

// Counts one call and prints its console line after the new number.
static void logLine(const char *format, ...)
{
    va_list arguments;
    // Counted before printing, so a record stored after this call gets the same number as the
    // console line.
    ++sequenceNumber;
    printf("%6lld ", sequenceNumber);
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
}

// Like the other store functions, this must run after logLine(), because it copies the current
// sequence number; called earlier, it would record the number of the preceding event.
static void storeState(StateRecord *record, int state)
{
    record->sequence = sequenceNumber;
    record->seen = 1;
    record->state = state;
}

static void storeSize(SizeRecord *record, int first, int second)
{
    record->sequence = sequenceNumber;
    record->seen = 1;
    record->first = first;
    record->second = second;
}

static void storeKey(KeyRecord *record, int key, int x, int y)
{
    record->sequence = sequenceNumber;
    record->seen = 1;
    record->key = key;
    record->x = x;
    record->y = y;
    // The modifier state can be asked for only while an input callback is running, so it is saved
    // now for the later redraw.
    record->modifiers = glutGetModifiers();
}

static void storeButton(ButtonRecord *record, int button, int state, int x, int y)
{
    record->sequence = sequenceNumber;
    record->seen = 1;
    record->button = button;
    record->state = state;
    record->x = x;
    record->y = y;
    record->modifiers = glutGetModifiers();
}

static void storeMotion(MotionRecord *record, int x, int y)
{
    record->sequence = sequenceNumber;
    record->seen = 1;
    record->x = x;
    record->y = y;
    record->modifiers = glutGetModifiers();
}

// Turns the saved modifier bits into text and shows the key both as a number and as a character:
// key 97 at (10, 20), logged as number 42, starts as "Key 42:  97(a) 10 20".
static void drawKeyLine(const char *name, const KeyRecord *record)
{
    char modifiers[50] = "";
    modifierText((unsigned)record->modifiers, modifiers);
    drawTextLine("%s %lld:  %d(%c) %d %d (mod: %s)\n", name, record->sequence, record->key, record->key, record->x,
                 record->y, modifiers);
}

// The first two numbers are button and state for a mouse click, but wheel and direction for the
// mouse wheel.
static void drawButtonLine(const char *name, const ButtonRecord *record)
{
    char modifiers[50] = "";
    modifierText((unsigned)record->modifiers, modifiers);
    drawTextLine("%s %lld:  %d %d %d %d (mod: %s)\n", name, record->sequence, record->button, record->state,
                 record->x, record->y, modifiers);
}

static void drawMotionLine(const char *name, const MotionRecord *record)
{
    char modifiers[50] = "";
    modifierText((unsigned)record->modifiers, modifiers);
    drawTextLine("%s %lld:  %d %d (mod: %s)\n", name, record->sequence, record->x, record->y, modifiers);
}

// Redraws the current window's slot as text, one line for each kind of event seen so far. It asks
// for no further redisplay: doing so would make every redraw cause another one.
void traceDisplay(void)
{
    int slot;
    int window = windowSlot(&slot);

    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    // Both matrices are saved and replaced for the text and restored at the end; each push needs
    // its matching pop, or the stack would overflow after some redraws.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per pixel with the origin at the bottom left, so the text keeps its size and place
    // whatever the window measures.
    glOrtho(0, glutGet(GLUT_WINDOW_WIDTH), 0, glutGet(GLUT_WINDOW_HEIGHT), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3ub(0, 0, 0);
    // The raster position takes on the colour in force when it is set, so glColor3ub() has to come
    // first. In a window 250 pixels high the first line starts at y = 230.
    glRasterPos2i(10, glutGet(GLUT_WINDOW_HEIGHT) - 20);

    // Events not yet seen take up no line, so the ones below move up.
    if (entryRecords[slot].seen)
        drawTextLine("Entry %lld:  %d\n", entryRecords[slot].sequence, entryRecords[slot].state);
    if (visibilityRecords[slot].seen)
        drawTextLine("Visibility %lld:  %d\n", visibilityRecords[slot].sequence, visibilityRecords[slot].state);
    if (windowStatusRecords[slot].seen)
        drawTextLine("WindowStatus %lld:  %d\n", windowStatusRecords[slot].sequence,
                     windowStatusRecords[slot].state);
    if (reshapeRecords[slot].seen)
        drawTextLine("Reshape %lld:  %d %d\n", reshapeRecords[slot].sequence, reshapeRecords[slot].first,
                     reshapeRecords[slot].second);
    if (positionRecords[slot].seen)
        drawTextLine("Position %lld:  %d %d\n", positionRecords[slot].sequence, positionRecords[slot].first,
                     positionRecords[slot].second);
    if (keyRecords[slot].seen)
        drawKeyLine("Key", &keyRecords[slot]);
    if (keyUpRecords[slot].seen)
        drawKeyLine("Key Up", &keyUpRecords[slot]);
    if (specialRecords[slot].seen)
        drawKeyLine("Special", &specialRecords[slot]);
    if (specialUpRecords[slot].seen)
        drawKeyLine("Special Up", &specialUpRecords[slot]);
    if (joystickRecords[slot].seen)
        drawTextLine("Joystick %lld:  %d %d %d %d\n", joystickRecords[slot].sequence, joystickRecords[slot].buttons,
                     joystickRecords[slot].x, joystickRecords[slot].y, joystickRecords[slot].z);
    if (mouseRecords[slot].seen)
        drawButtonLine("Mouse", &mouseRecords[slot]);
    if (mouseWheelRecords[slot].seen)
        drawButtonLine("Mouse Wheel", &mouseWheelRecords[slot]);
    if (motionRecords[slot].seen)
        drawMotionLine("Motion", &motionRecords[slot]);
    if (passiveMotionRecords[slot].seen)
        drawMotionLine("Passive Motion", &passiveMotionRecords[slot]);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);

    // Logged after the drawing, so the redraw's own number does not appear in the window.
    logLine("Window %d Display Callback\n", window);
    glutSwapBuffers();
}

// Shows the pattern of the recording callbacks: find the slot, log the call, store the record
// under the number just logged, and ask for a redraw so that the window shows it.
void traceReshape(int width, int height)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Reshape Callback:  %d %d\n", window, width, height);
    storeSize(&reshapeRecords[slot], width, height);
    // Registering a reshape callback replaces the toolkit's default one, which would have set the
    // viewport.
    glViewport(0, 0, width, height);
    glutPostRedisplay();
}

void tracePosition(int x, int y)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Position Callback:  %d %d\n", window, x, y);
    storeSize(&positionRecords[slot], x, y);
    glutPostRedisplay();
}

void traceKeyboard(unsigned char key, int x, int y)
{
    int slot;
    int window = windowSlot(&slot);
    // The character is promoted to int and logged as its code, so 'a' appears as 97.
    logLine("Window %d Keyboard Callback:  %d %d %d\n", window, key, x, y);
    storeKey(&keyRecords[slot], key, x, y);
    glutPostRedisplay();
}

void traceKeyboardUp(unsigned char key, int x, int y)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Key Release Callback:  %d %d %d\n", window, key, x, y);
    storeKey(&keyUpRecords[slot], key, x, y);
    glutPostRedisplay();
}

void traceSpecial(int key, int x, int y)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Special Key Callback:  %d %d %d\n", window, key, x, y);
    storeKey(&specialRecords[slot], key, x, y);
    glutPostRedisplay();
}

void traceSpecialUp(int key, int x, int y)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Special Key Release Callback:  %d %d %d\n", window, key, x, y);
    storeKey(&specialUpRecords[slot], key, x, y);
    glutPostRedisplay();
}

// buttons is a bit mask, converted to int to suit the %d format and the record. The record is
// filled in directly, as no other callback uses this type.
void traceJoystick(unsigned int buttons, int x, int y, int z)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Joystick Callback:  %d %d %d %d\n", window, (int)buttons, x, y, z);
    JoystickRecord *record = &joystickRecords[slot];
    record->sequence = sequenceNumber;
    record->seen = 1;
    record->buttons = (int)buttons;
    record->x = x;
    record->y = y;
    record->z = z;
    glutPostRedisplay();
}

void traceMouse(int button, int state, int x, int y)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Mouse Click Callback:  %d %d %d %d\n", window, button, state, x, y);
    storeButton(&mouseRecords[slot], button, state, x, y);
    glutPostRedisplay();
}

void traceMouseWheel(int wheel, int direction, int x, int y)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Mouse Wheel Callback:  %d %d %d %d\n", window, wheel, direction, x, y);
    // The wheel number and direction go into the button and state fields, which lets
    // drawButtonLine() show them.
    storeButton(&mouseWheelRecords[slot], wheel, direction, x, y);
    glutPostRedisplay();
}

// Called for movement with a button held down; tracePassiveMotion() gets movement with none held.
void traceMotion(int x, int y)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Mouse Motion Callback:  %d %d\n", window, x, y);
    storeMotion(&motionRecords[slot], x, y);
    glutPostRedisplay();
}

void tracePassiveMotion(int x, int y)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Mouse Passive Motion Callback:  %d %d\n", window, x, y);
    storeMotion(&passiveMotionRecords[slot], x, y);
    glutPostRedisplay();
}

void traceEntry(int state)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Entry Callback:  %d\n", window, state);
    storeState(&entryRecords[slot], state);
    glutPostRedisplay();
}

// Needs just the window id, so it passes no slot. Nothing is stored and no redraw is requested.
void traceClose(void)
{
    int window = windowSlot(NULL);
    logLine("Window %d Close Callback\n", window);
}

// This callback and those for the spaceball, dials, button box and tablet keep no record: their
// events show up on the console but not in the window text.
void traceOverlayDisplay(void)
{
    int window = windowSlot(NULL);
    logLine("Window %d OverlayDisplay Callback\n", window);
    glutPostRedisplay();
}

void traceVisibility(int state)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d Visibility Callback:  %d\n", window, state);
    storeState(&visibilityRecords[slot], state);
    glutPostRedisplay();
}

void traceWindowStatus(int state)
{
    int slot;
    int window = windowSlot(&slot);
    logLine("Window %d WindowStatus Callback:  %d\n", window, state);
    storeState(&windowStatusRecords[slot], state);
    glutPostRedisplay();
}

void traceSpaceballMotion(int x, int y, int z)
{
    int window = windowSlot(NULL);
    logLine("Window %d SpaceMotion Callback:  %d %d %d\n", window, x, y, z);
    glutPostRedisplay();
}

void traceSpaceballRotate(int x, int y, int z)
{
    int window = windowSlot(NULL);
    logLine("Window %d SpaceRotation Callback:  %d %d %d\n", window, x, y, z);
    glutPostRedisplay();
}

void traceSpaceballButton(int button, int state)
{
    int window = windowSlot(NULL);
    logLine("Window %d SpaceButton Callback:  %d %d\n", window, button, state);
    glutPostRedisplay();
}

void traceDials(int dial, int value)
{
    int window = windowSlot(NULL);
    logLine("Window %d Dials Callback:  %d %d\n", window, dial, value);
    glutPostRedisplay();
}

void traceButtonBox(int button, int state)
{
    int window = windowSlot(NULL);
    logLine("Window %d ButtonBox Callback:  %d %d\n", window, button, state);
    glutPostRedisplay();
}

void traceTabletMotion(int x, int y)
{
    int window = windowSlot(NULL);
    logLine("Window %d TabletMotion Callback:  %d %d\n", window, x, y);
    glutPostRedisplay();
}

void traceTabletButton(int button, int state, int x, int y)
{
    int window = windowSlot(NULL);
    logLine("Window %d TabletButton Callback:  %d %d %d %d\n", window, button, state, x, y);
    glutPostRedisplay();
}

// During the callback the current menu is the one holding the picked entry, so picking the second
// entry of submenu A logs that submenu's id with the value 12.
void traceMenu(int value)
{
    int menu = glutGetMenu();
    int window = glutGetWindow();
    logLine("Menu %d MenuCallback for menu opened in Window %d - value is %d\n", menu, window, value);
}

void traceMenuDestroy(void)
{
    int menu = glutGetMenu();
    logLine("Menu %d MenuDestroy Callback\n", menu);
}

// Registered once for the program, so the window in the line is whichever is current at the time
// of the call.
void traceMenuStatus(int status, int x, int y)
{
    int menu = glutGetMenu();
    int window = glutGetWindow();
    logLine("Menu %d MenuStatus Callback in Window %d:  %d %d %d\n", menu, window, status, x, y);
    glutPostRedisplay();
}

void traceMenuState(int state)
{
    int menu = glutGetMenu();
    int window = glutGetWindow();
    logLine("Menu %d MenuState Callback in Window %d:  %d\n", menu, window, state);
    glutPostRedisplay();
}

void traceIdle(void)
{
    ++sequenceNumber;
}

void traceWarning(const char *format, va_list arguments)
{
    logLine("Warning callback:\n");
    // The toolkit's messages carry no line end; without one the next
    // numbered line would run on.
    if (!printMessage(stdout, format, arguments))
        putchar('\n');
}

// Does not return to the toolkit: once a line or the end of input has been read, the process ends
// with status 1.
void traceError(const char *format, va_list arguments)
{
    char answer[10];
    logLine("Error callback:\n");
    printMessage(stdout, format, arguments);
    printf("\n");
    printf("Please enter something to exit: ");
    // The prompt has no line end, so a line-buffered stdout would otherwise hold it back while the
    // program waits.
    fflush(stdout);
    if (!fgets(answer, sizeof answer, stdin)) {
        // End of input: nothing more to wait for.
    }
    exit(1);
}
