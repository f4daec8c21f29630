// placeholder until the module lands
namespace torvask {
void reset_setpart() {}
}  // namespace torvask
