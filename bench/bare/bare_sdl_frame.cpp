// The floor a start-up is measured against: a program that does only what any SDL game must
// before its first picture (video, a renderer with an offscreen target, a font, one line of
// text drawn), then quits. It links SDL and SDL_ttf alone.
// Usage: bare_sdl_frame FONT.ttf [WIDTHxHEIGHT]

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bare_sdl_frame FONT.ttf [WIDTHxHEIGHT]\n");
    return 2;
  }
  int w = 1280, h = 720;
  if (argc > 2 && std::sscanf(argv[2], "%dx%d", &w, &h) != 2) return 2;
  // As the game does for a software picture: no GPU context behind the window surface.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (driver && SDL_strcasecmp(driver, "software") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "bare_sdl_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                        h, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE) : nullptr;
  SDL_Texture* target =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h)
               : nullptr;
  TTF_Font* font = TTF_OpenFont(argv[1], 32);
  if (!target || !font || SDL_SetRenderTarget(renderer, target) != 0) {
    std::fprintf(stderr, "bare_sdl_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 40, 90, 140, 255);
  SDL_RenderClear(renderer);
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Quarterturn", SDL_Color{255, 255, 255, 255});
  SDL_Texture* image = text ? SDL_CreateTextureFromSurface(renderer, text) : nullptr;
  if (image) {
    SDL_Rect dst{w / 2 - text->w / 2, h / 2 - text->h / 2, text->w, text->h};
    SDL_RenderCopy(renderer, image, nullptr, &dst);
  }
  SDL_RenderPresent(renderer);
  Uint8 pixel[4];
  SDL_Rect one{w / 2, h / 2, 1, 1};
  SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, pixel, 4);
  if (image) SDL_DestroyTexture(image);
  SDL_FreeSurface(text);
  TTF_CloseFont(font);
  SDL_DestroyTexture(target);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
