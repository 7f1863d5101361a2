// solidshow's own matrix stacks, for the shader path where the GL's
// fixed-function matrices do not reach the shader. Matrices are 16 floats,
// column-major (row r, column c at 4c + r), as glUniformMatrix4fv reads them
// untransposed. Every builder multiplies its matrix onto the top from the
// left, so calls are made in the reverse of the fixed-function order.
#ifndef SOLIDSHOW_MATRIX_STACK_H
#define SOLIDSHOW_MATRIX_STACK_H

// GL_MODELVIEW, GL_PROJECTION or GL_TEXTURE; anything else selects modelview.
void setMatrixMode(int mode);

// A push onto a full stack (32 entries) and a pop at depth 0 do nothing.
void pushMatrix(void);
void popMatrix(void);

void loadIdentityMatrix(void);
void loadMatrix(const float m[16]);
// top := m x top
void multiplyMatrix(const float m[16]);

void translateMatrix(float x, float y, float z);
// Angle in degrees; the axis is used as given, not normalised.
void rotateMatrix(float angle, float x, float y, float z);
void scaleMatrix(float x, float y, float z);
void orthoMatrix(float left, float right, float bottom, float top, float nearValue, float farValue);
void frustumMatrix(float left, float right, float bottom, float top, float nearValue, float farValue);
void perspectiveMatrix(float fovy, float aspect, float nearValue, float farValue);

// Top of that mode's stack; the current mode stays as it is.
const float *currentMatrix(int mode);

// The inverse transpose of the top matrix's 3x3 block, column-major, in one
// shared buffer that the next call overwrites. A singular block leaves the
// buffer as it was.
const float *normalMatrix3x3(int mode);

#endif
