// placeholder until the module lands
namespace torvask {
void reset_cmdline() {}
}  // namespace torvask
