// placeholder until the module lands
namespace torvask {
void reset_symtbl() {}
}  // namespace torvask
