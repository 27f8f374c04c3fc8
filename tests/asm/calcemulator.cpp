#include "calcemulator.h"

#include <z80ex/z80ex.h>

#include <array>
#include <memory>

namespace {

struct Rom
{
    int progstart;
    int pencol;
    int vputs, clrlcdf, getkey, indicatorOff;
    bool bcallRst;   // ROM calls through rst 28h and a word, as on the TI-83 Plus
    int codeLimit;   // executing here resets the calculator
};

constexpr Rom kTi83{0x9327, 0x8252, 0x4781, 0x4755, 0x4CFE, 0x4795, false, 0x10000};
constexpr Rom kTi83Plus{0x9D95, 0x86D7, 0x4561, 0x4540, 0x4972, 0x4570, true, 0xC000};

constexpr int kShellReturn = 0x0040;  // where the shell's call came from
constexpr int kStackTop = 0xFFF0;
constexpr long kMaxSteps = 20'000'000;
constexpr int kKeyEnter = 0x05;

struct Machine
{
    std::array<uint8_t, 0x10000> memory{};
    QList<QByteArray> events;
    calcscreen::LcdScreen screen;
    QList<calcscreen::LcdScreen> *screens = nullptr;

    int word(int address) const { return memory[address & 0xFFFF] | memory[(address + 1) & 0xFFFF] << 8; }
};

Z80EX_BYTE readMemory(Z80EX_CONTEXT *, Z80EX_WORD address, int, void *machine)
{
    return static_cast<Machine *>(machine)->memory[address];
}

void writeMemory(Z80EX_CONTEXT *, Z80EX_WORD address, Z80EX_BYTE value, void *machine)
{
    static_cast<Machine *>(machine)->memory[address] = value;
}

Z80EX_BYTE readPort(Z80EX_CONTEXT *, Z80EX_WORD, void *) { return 0xFF; }
void writePort(Z80EX_CONTEXT *, Z80EX_WORD, Z80EX_BYTE, void *) {}
Z80EX_BYTE readInterrupt(Z80EX_CONTEXT *, void *) { return 0xFF; }

int pop(Z80EX_CONTEXT *cpu, const Machine &m)
{
    const int sp = z80ex_get_reg(cpu, regSP);
    z80ex_set_reg(cpu, regSP, Z80EX_WORD(sp + 2));
    return m.word(sp);
}

// Carries out ROM call `address`; false when it is none of ours.
bool romCall(int address, const Rom &rom, Z80EX_CONTEXT *cpu, Machine &m)
{
    if (address == rom.vputs) {
        QByteArray text;
        for (int at = z80ex_get_reg(cpu, regHL); m.memory[at & 0xFFFF] != 0; ++at)
            text += char(m.memory[at & 0xFFFF]);
        const int column = m.memory[rom.pencol];
        const int row = m.memory[rom.pencol + 1];
        m.events << QByteArray("draw row ") + QByteArray::number(row) + " col "
                        + QByteArray::number(column) + ": " + text;
        m.memory[rom.pencol] = uint8_t(calcscreen::drawSmallText(m.screen, row, column, text).penColumn);
    } else if (address == rom.clrlcdf) {
        m.events << "clear";
        m.screen.clear();
    } else if (address == rom.getkey) {
        m.events << "key";
        if (m.screens)
            m.screens->append(m.screen);
        z80ex_set_reg(cpu, regAF, kKeyEnter << 8);
    } else if (address == rom.indicatorOff) {
        m.events << "indicator off";
    } else {
        return false;
    }
    for (Z80_REG_T reg : {regBC, regDE, regHL})
        z80ex_set_reg(cpu, reg, 0xA5A5);
    return true;
}

QByteArray hex(int address)
{
    return '$' + QByteArray::number(address, 16).toUpper();
}

} // namespace

QList<QByteArray> runIonProgram(const QByteArray &program, Calc calc, QList<calcscreen::LcdScreen> *screens)
{
    const Rom &rom = calc == Calc::Ti83 ? kTi83 : kTi83Plus;
    Machine m;
    m.screens = screens;
    // On the TI-83 Plus the variable starts with two bytes that the shell
    // steps over, $BB and then our source's "6D" (decimal 6), just before
    // progstart; the TI-83 has none.
    const int load = rom.bcallRst ? rom.progstart - 2 : rom.progstart;
    if (rom.bcallRst && !program.startsWith("\xBB\x06"))
        return {"fault: no $BB,6 in front of the program"};
    if (load + program.size() > 0x10000)
        return {"fault: program does not fit in memory"};
    std::copy(program.begin(), program.end(), m.memory.begin() + load);

    std::unique_ptr<Z80EX_CONTEXT, void (*)(Z80EX_CONTEXT *)> cpu(
        z80ex_create(readMemory, &m, writeMemory, &m, readPort, nullptr, writePort, nullptr,
                     readInterrupt, nullptr),
        z80ex_destroy);
    // The shell checks "ret \ jr nc,start" at progstart and calls the jr with
    // the carry clear.
    if (m.memory[rom.progstart] != 0xC9 || m.memory[rom.progstart + 1] != 0x30)
        return {"fault: no Ion header (ret \\ jr nc) at progstart"};
    z80ex_set_reg(cpu.get(), regSP, kStackTop - 2);
    m.memory[kStackTop - 2] = kShellReturn & 0xFF;
    m.memory[kStackTop - 1] = kShellReturn >> 8;
    z80ex_set_reg(cpu.get(), regAF, 0);
    z80ex_set_reg(cpu.get(), regPC, Z80EX_WORD(rom.progstart + 1));

    for (long step = 0; step < kMaxSteps; ++step) {
        const int pc = z80ex_get_reg(cpu.get(), regPC);
        if (z80ex_last_op_type(cpu.get()) == 0) { // between two whole instructions
            if (pc == kShellReturn) {
                const bool stackBack = z80ex_get_reg(cpu.get(), regSP) == kStackTop;
                m.events << (stackBack ? QByteArray("return") : QByteArray("fault: returned with the stack moved"));
                return m.events;
            }
            if (pc >= rom.codeLimit) {
                m.events << "fault: runs code at " + hex(pc) + ", where the calculator resets";
                return m.events;
            }
            if (pc < 0x8000) {
                int call = pc;
                if (rom.bcallRst && pc != 0x28) {
                    m.events << "fault: jumps into the ROM at " + hex(pc) + " instead of rst 28h";
                    return m.events;
                }
                if (rom.bcallRst) {
                    const int back = pop(cpu.get(), m);
                    call = m.word(back);
                    z80ex_set_reg(cpu.get(), regPC, Z80EX_WORD(back + 2));
                } else {
                    z80ex_set_reg(cpu.get(), regPC, Z80EX_WORD(pop(cpu.get(), m)));
                }
                if (!romCall(call, rom, cpu.get(), m)) {
                    m.events << "fault: unknown ROM call " + hex(call);
                    return m.events;
                }
                continue;
            }
        }
        z80ex_step(cpu.get());
    }
    m.events << "fault: still running after " + QByteArray::number(kMaxSteps) + " steps";
    return m.events;
}
