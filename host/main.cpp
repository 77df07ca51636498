// The main job: loads the sample printer model and shows what it offers.
#include <cstdio>

int main()
{
    std::printf("sample model folder: %s\n", PLV_MODELS_DIR);
    return 0;
}
