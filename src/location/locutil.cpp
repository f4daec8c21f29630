// placeholder until the module lands
namespace torvask {
void reset_locutil() {}
}  // namespace torvask
