// Seven-tap separable blur. Built twice: once with VERTEX and once with
// FRAGMENT defined. Each pass blurs along (DirectionX, DirectionY) with a
// step of one pixel of a SizeX x SizeY image.
#ifdef GL_ES
precision mediump float;
#endif

varying vec2 vTexCoord;
varying vec4 vColor;

#ifdef VERTEX
attribute vec2 aPosition;
attribute vec2 aTexCoord;
attribute vec4 aColor;
uniform mat4 uProjection;
void main() {
  vTexCoord = aTexCoord;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D ColorTexture;
uniform float SizeX;
uniform float SizeY;
uniform float DirectionX;
uniform float DirectionY;
void main() {
  vec2 step = vec2(DirectionX / max(SizeX, 1.0), DirectionY / max(SizeY, 1.0));
  // Binomial weights 1 6 15 20 15 6 1 over 64.
  vec4 sum = texture2D(ColorTexture, vTexCoord) * 0.3125;
  sum += (texture2D(ColorTexture, vTexCoord + step) + texture2D(ColorTexture, vTexCoord - step)) * 0.234375;
  sum += (texture2D(ColorTexture, vTexCoord + 2.0 * step) + texture2D(ColorTexture, vTexCoord - 2.0 * step)) * 0.09375;
  sum += (texture2D(ColorTexture, vTexCoord + 3.0 * step) + texture2D(ColorTexture, vTexCoord - 3.0 * step)) * 0.015625;
  gl_FragColor = vec4(sum.rgb, 1.0);
}
#endif
